/*
 * Both paths end in a delayed engine::destroy of the whole object; the "DDestroy" message carries
 * its delay as a float.
 */
#include "shell/DisableTEXT.h"

#include "engine/core/game_object.h"
#include "engine/core/message.h"
#include "engine/core/world.h"

DisableTEXT::DisableTEXT() {
    on_message("DDestroy", [this](const engine::MessageArg& a) { DDestroy(engine::arg_as<float>(a)); });
}

void DisableTEXT::start() { engine::destroy(game_object(), DestoryTime); }

void DisableTEXT::DDestroy(float ValX) { engine::destroy(game_object(), ValX); }
