/*
 * Translates a machine identifier such as "iPhone10,3" into a readable name through a fixed table.
 * The device overload takes the identifier and idiom from the device and passes them to the text
 * overload, which does the work. That one tries the simulator prefix first, then searches the
 * families for their word and looks up the rest of the identifier as a key. An identifier that
 * fits nothing still gives text, so callers need no failure path.
 */
#include "shell/UIDeviceExtension.h"

#include <map>
#include <vector>

#include "uikit/UIScreen.h"

namespace lvt {

namespace {

// The name parts for one identifier. Both pointers refer to string literals, so nothing is owned
// or freed, and `variant` must not be null because modelName reads its first character.
struct Model {
    const char* model;
    const char* variant;  // empty for families without variants
};

// One product line: `word` is searched for in the identifier, `prefix` starts the readable name
// and may differ from it ("AppleTV" against "Apple TV "), and `models` is keyed by the text after
// the word, such as "10,3". The prefix carries its own trailing space.
struct Family {
    const char* word;
    const char* prefix;
    std::map<std::string, Model> models;
};

// The table is built once, on the first call, and shared afterwards. Several keys may give the
// same name, as "9,1" and "9,3" both do for "7". A new model needs only a new row here; until then
// it is reported as unknown with its key.
const std::vector<Family>& families() {
    static const std::vector<Family> table{
        {"iPhone",
         "iPhone ",
         {{"1,1", {"2G", ""}},         {"1,2", {"3G", ""}},         {"2,1", {"3GS", ""}},
          {"3,1", {"4", "GSM"}},       {"3,2", {"4", "8GB"}},       {"3,3", {"4", "CDMA"}},
          {"4,1", {"4S", ""}},         {"5,1", {"5", "GSM"}},       {"5,2", {"5", "GSM+CDMA"}},
          {"5,3", {"5c", "GSM"}},      {"5,4", {"5c", "GSM+CDMA"}}, {"6,1", {"5s", "GSM"}},
          {"6,2", {"5s", "GSM+CDMA"}}, {"7,1", {"6 Plus", ""}},     {"7,2", {"6", ""}},
          {"8,1", {"6s", ""}},         {"8,2", {"6s Plus", ""}},    {"8,4", {"SE", ""}},
          {"9,1", {"7", ""}},          {"9,3", {"7", ""}},          {"9,2", {"7 Plus", ""}},
          {"9,4", {"7 Plus", ""}},     {"10,1", {"8", ""}},         {"10,2", {"8", ""}},
          {"10,4", {"8 Plus", ""}},    {"10,5", {"8 Plus", ""}},    {"10,3", {"X", ""}},
          {"10,6", {"X", ""}}}},
        {"iPod",
         "iPod Touch ",
         {{"1,1", {"1st Gen", ""}},
          {"2,1", {"2nd Gen", ""}},
          {"3,1", {"3rd Gen", ""}},
          {"4,1", {"4th Gen", ""}},
          {"5,1", {"5th Gen", ""}},
          {"7,1", {"6th Gen", ""}}}},
        {"iPad",
         "iPad ",
         {{"1,1", {"1", ""}},
          {"2,1", {"2", "Wi-Fi"}},
          {"2,4", {"2", "Wi-Fi"}},
          {"2,2", {"2", "GSM"}},
          {"2,3", {"2", "CDMA"}},
          {"2,5", {"Mini", "Wi-Fi"}},
          {"2,6", {"Mini", "GSM"}},
          {"2,7", {"Mini", "CDMA"}},
          {"3,1", {"3", "Wi-Fi"}},
          {"3,2", {"3", "GSM"}},
          {"3,3", {"3", "CDMA"}},
          {"3,4", {"4", "Wi-Fi"}},
          {"3,5", {"4", "GSM"}},
          {"3,6", {"4", "GSM+CDMA"}},
          {"4,1", {"Air", "Wi-Fi"}},
          {"4,2", {"Air", "Cellular"}},
          {"4,3", {"Air", "China"}},
          {"4,4", {"Mini 2", "Wi-Fi"}},
          {"4,5", {"Mini 2", "Cellular"}},
          {"4,6", {"Mini 2", "Cellular, China"}},
          {"4,7", {"Mini 3", "Wi-Fi"}},
          {"4,8", {"Mini 3", "Cellular"}},
          {"4,9", {"Mini 3", "Cellular, China"}},
          {"5,1", {"Mini 4", "Wi-Fi"}},
          {"5,2", {"Mini 4", "Cellular"}},
          {"5,3", {"Air 2", "Wi-Fi"}},
          {"5,4", {"Air 2", "Cellular"}},
          {"6,3", {"Pro (9.7 inch)", "Wi-Fi"}},
          {"6,4", {"Pro (9.7 inch)", "Cellular"}},
          {"6,7", {"Pro (12.9 inch)", "Wi-Fi"}},
          {"6,8", {"Pro (12.9 inch)", "Cellular"}},
          {"6,11", {"5", "Wi-Fi"}},
          {"6,12", {"5", "Cellular"}},
          {"7,1", {"Pro (12.9 inch, 2nd Gen)", "Wi-Fi"}},
          {"7,2", {"Pro (12.9 inch, 2nd Gen)", "Cellular"}},
          {"7,3", {"Pro (10.5 inch)", "Wi-Fi"}},
          {"7,4", {"Pro (10.5 inch)", "Cellular"}}}},
        {"Watch",
         "Apple Watch ",
         {{"1,1", {"1st Gen (38 mm)", ""}},
          {"1,2", {"1st Gen (42 mm)", ""}},
          {"2,3", {"Series 2 (38 mm)", ""}},
          {"2,4", {"Series 2 (42 mm)", ""}},
          {"2,6", {"Series 1 (38 mm)", ""}},
          {"2,7", {"Series 1 (42 mm)", ""}}}},
        {"AppleTV",
         "Apple TV ",
         {{"2,1", {"2nd Gen", ""}},
          {"3,1", {"3rd Gen", ""}},
          {"3,2", {"3rd Gen", ""}},
          {"5,3", {"4th Gen", ""}}}},
    };
    return table;
}

// Names a simulator by its interface idiom, as its identifier gives only the processor. A number
// outside the listed idioms matches no case and ends as "Unspecified Simulator", like the
// unspecified idiom itself.
std::string simulatorName(int idiom) {
    switch (static_cast<UIKit::UIUserInterfaceIdiom>(idiom)) {
        case UIKit::UIUserInterfaceIdiom::phone:
            return "iPhone Simulator";
        case UIKit::UIUserInterfaceIdiom::pad:
            return "iPad Simulator";
        case UIKit::UIUserInterfaceIdiom::tv:
            return "Apple TV Simulator";
        case UIKit::UIUserInterfaceIdiom::carPlay:
            return "CarPlay Simulator";
        case UIKit::UIUserInterfaceIdiom::mac:
            return "Mac";
        case UIKit::UIUserInterfaceIdiom::unspecified:
            break;
    }
    return "Unspecified Simulator";
}

}  // namespace

// The idiom matters only when the identifier turns out to be a simulator's; for other identifiers
// it is ignored.
std::string UIDeviceExtension::modelName(const UIKit::UIDevice& device, bool withVariant) {
    return modelName(device.modelIdentifier(), static_cast<int>(device.userInterfaceIdiom()), withVariant);
}

std::string UIDeviceExtension::modelName(const std::string& identifier, int idiom, bool withVariant) {
    // The machine field ends at its first zero byte.
    const std::string machine = identifier.substr(0, identifier.find('\0'));
    // rfind with position 0 can match only at the start, so this is a prefix test: "x86_64"
    // passes.
    if (machine.rfind("x86", 0) == 0)
        return simulatorName(idiom);
    // The first family whose word occurs in the identifier decides the result. No word in the
    // table contains another, so the order of the families does not matter for an ordinary
    // identifier.
    for (const Family& family : families()) {
        const std::size_t at = machine.find(family.word);
        if (at == std::string::npos)
            continue;
        // The key is everything after the word: "iPad6,11" gives "6,11", which finds model "5" and
        // variant "Wi-Fi".
        const std::string key = machine.substr(at + std::char_traits<char>::length(family.word));
        const auto found = family.models.find(key);
        // A known family with a new number keeps its number in the name: "iPhone99,1" gives iPhone
        // Unknown "99,1", quotes included.
        if (found == family.models.end())
            return std::string(family.prefix) + "Unknown \"" + key + "\"";
        std::string name = std::string(family.prefix) + found->second.model;
        // The variant is added after a space only when asked for and not empty: "iPad 5" becomes
        // "iPad 5 Wi-Fi", while "iPhone X" stays the same either way.
        if (withVariant && *found->second.variant != '\0')
            name += std::string(" ") + found->second.variant;
        return name;
    }
    // No family word was found, so the identifier itself serves as the name.
    return machine;
}

}  // namespace lvt
