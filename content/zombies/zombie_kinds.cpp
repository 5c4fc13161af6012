/*
 * Turns the JSON table of zombie kinds into ZombieKind records, checking values as it reads them.
 * load_zombie_kinds walks the "kinds" array in order and hands each object to read_kind, which
 * passes its reader on to read_clips for the animation lengths. A bad value ends the load with an
 * exception, so a caller gets a whole table or none. zombie_kinds() keeps the shared copy that
 * game data lookups by name can go through.
 */
#include "content/zombies/zombie_kinds.h"

#include <nlohmann/json.hpp>

#include "game/common/data_path.h"
#include "game/common/table_reader.h"

namespace content {

namespace {

std::vector<float> read_lengths(game::EntryReader& r, const nlohmann::json& arr, const char* field, std::size_t n) {
    // The count is checked before any item is read, so an AttackClips list of two stops here and
    // not at some later index into the vector.
    if (arr.size() != n) r.fail(field, "needs " + std::to_string(n) + " clip lengths, has " + std::to_string(arr.size()));
    std::vector<float> out;
    for (std::size_t i = 0; i < arr.size(); ++i) out.push_back(r.element(field, arr[i], "item " + std::to_string(i), 0.05f, 30.0f));
    return out;
}

ZombieClips read_clips(game::EntryReader& r) {
    ZombieClips c;
    c.idle = r.number("IdleClip", 0.05f, 30.0f);
    c.walk = r.number("WalkClip", 0.05f, 30.0f);
    c.run = r.number("RunClip", 0.05f, 30.0f);
    c.crawl = r.number("CrawlClip", 0.05f, 30.0f);
    c.attack = read_lengths(r, r.array("AttackClips"), "AttackClips", 3);
    c.crawl_attack = read_lengths(r, r.array("CrawlAttackClips"), "CrawlAttackClips", 2);
    c.blow_at = r.number("BlowAt", 0.0f, 1.0f);
    c.death = r.number("DeathClip", 0.05f, 30.0f);
    c.hit = r.number("HitClip", 0.05f, 30.0f);
    c.entry = r.number("EntryClip", 0.05f, 30.0f);
    return c;
}

ZombieKind read_kind(const std::string& file, std::size_t i, const nlohmann::json& obj) {
    game::EntryReader r(file, "kinds[" + std::to_string(i) + "]", obj);
    ZombieKind k;
    k.name = r.text("name");
    const std::string entry = "kinds[" + std::to_string(i) + "] \"" + k.name + "\"";
    // Until the name is read, errors can only give the index; from here on they give both, as in
    // kinds[2] "dog".
    r.set_entry(entry);
    const std::string body = r.text("body");
    if (body == "humanoid")
        k.body = ZombieBody::Humanoid;
    else if (body == "dog")
        k.body = ZombieBody::Dog;
    else if (body == "bat")
        k.body = ZombieBody::Bat;
    else
        r.fail("body", "is \"" + body + "\", must be humanoid, dog or bat");
    k.height = r.number("height", 0.2f, 6.0f);
    k.colour = r.colour("colour");
    k.WalkingSpeed = r.number("WalkingSpeed", 0.0f, 20.0f);
    k.RunningSpeed = r.number("RunningSpeed", 0.0f, 20.0f);
    // Equal speeds pass: walking 2 with running 2 is accepted, running 1.5 is not.
    if (k.RunningSpeed < k.WalkingSpeed) r.fail("RunningSpeed", "is below WalkingSpeed");
    k.SearchRadius = r.number("SearchRadius", 0.0f, 200.0f);
    k.AttackRadius = r.number("AttackRadius", 0.0f, 200.0f);
    k.walkingRadius = r.number("walkingRadius", 0.0f, 200.0f);
    k.AttackDelay = r.number("AttackDelay", 0.0f, 60.0f);
    k.Damage = r.number("Damage", 0.0f, 10000.0f);
    k.stopping_distance = r.number("StoppingDistance", 0.0f, 50.0f);
    k.special = r.boolean("Special");
    k.paintable = r.boolean("Paintable");
    k.runner = r.boolean("Runner");
    k.throws = r.boolean("Throws");
    k.clips = read_clips(r);
    r.finish();
    return k;
}

}  // namespace

// Exact, case-sensitive match by linear search. The reference points into `kinds`, so it lasts
// only as long as this table lives and its vector is left alone.
const ZombieKind& ZombieKinds::get(const std::string& name) const {
    for (const auto& k : kinds)
        if (k.name == name) return k;
    throw game::DataError(file + ": no zombie kind \"" + name + "\"");
}

ZombieKinds load_zombie_kinds(const std::filesystem::path& path) {
    const std::string file = path.filename().string();
    const nlohmann::json doc = game::read_table_file(path);
    game::EntryReader top(file, "top level", doc);
    const nlohmann::json& kinds = top.array("kinds");
    top.finish();
    ZombieKinds out;
    out.file = file;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        ZombieKind k = read_kind(file, i, kinds[i]);
        // Compares with the kinds already accepted, so the error names the later of two twins. It
        // needs a fresh reader because the one in read_kind is gone by now.
        for (const auto& other : out.kinds)
            if (other.name == k.name)
                game::EntryReader(file, "kinds[" + std::to_string(i) + "] \"" + k.name + "\"", kinds[i])
                    .fail("name", "is used twice");
        out.kinds.push_back(std::move(k));
    }
    if (out.kinds.empty()) top.fail("kinds", "is empty");
    return out;
}

const ZombieKinds& zombie_kinds() {
    // Loaded on the first call; if that throws, the static stays uninitialised and the next call
    // tries again.
    static const ZombieKinds k = load_zombie_kinds(game::data_path("zombies.json"));
    return k;
}

}  // namespace content
