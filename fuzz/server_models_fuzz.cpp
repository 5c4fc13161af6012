// The publisher's answers and the cross-promotion descriptor against any bytes: the first
// byte picks the reader, the rest is the answer. Each either reads or refuses; a crash, a
// sanitizer report or a model that breaks its own bounds is a fault.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/CrossPromoDescriptor.h"
#include "server/JsonFields.h"
#include "server/Root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        std::string err;
        auto model = Root::Parse(text, &err);
        if (!model && err.empty()) std::abort();  // a refusal always says why
        if (model && model->AppList)
            for (const auto& a : *model->AppList) (void)JsonFields::integer(a.CustomName);
        if (model && model->UserApp) (void)JsonFields::integer(model->UserApp->TimeInterval);
    } else {
        auto d = CrossPromoDescriptor::Parse(text);
        if (d && (d->AppsCount != static_cast<int>(d->Items.size()) || d->AppsCount > CrossPromoDescriptor::kMaxGames))
            std::abort();
    }
    // Whatever the depth check lets through, the parser must take without a fault.
    if (JsonFields::depth_refusal(text).empty()) (void)JsonFields::parse(text);
    return 0;
}
