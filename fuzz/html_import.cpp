// HTML from the service (song notes, the about page, labels) imported as text: as raw bytes, through
// the shell's import and into a label in its own font, laid out. Never a crash; what converts is valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>

#include "AppFonts.h"
#include "FuzzSupport.h"
#include "foundation/RunLoop.h"
#include "shell/StringExtension.h"
#include "shell/UILabelExtension.h"
#include "uikit/HTMLTextImporter.h"
#include "uikit/UILabel.h"

namespace {

bool validUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t length = c < 0x80           ? 1
                                   : (c >> 5) == 0x6  ? 2
                                   : (c >> 4) == 0xE  ? 3
                                   : (c >> 3) == 0x1E ? 4
                                                      : 0;
        if (length == 0 || i + length > s.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2)
                return false;
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = lvt::fuzz::text(data, size);
    if (auto converted = UIKit::HTMLTextImporter::convert(input);
        converted && !validUtf8(converted->string()))
        lvt::fuzz::broken("imported text is not UTF-8");
    (void)lvt::StringExtension::htmlToAttributedText(input);
    auto label = UIKit::make<UIKit::UILabel>();
    lvt::UILabelExtension::setHTML(*label, std::string(input), size % 2 == 0);
    // The layout pass the label asked for, on the turn of the run loop that follows in the app.
    Foundation::RunLoop::main().runUntilIdle();
    return 0;
}
