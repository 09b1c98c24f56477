// What the camera shows the QR sign-in: the input read as a grey picture (its first byte the width less
// one, then the rows) for the codes in it, and as the text of a scanned code. A code's text goes to the
// service as one path segment that decodes back to it, and is kept in the secure store for the next
// start, where it reads back as it was and never stands in the store's file in the clear. Never a crash.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "avfoundation/QRCodeReader.h"
#include "foundation/URL.h"
#include "foundation/URLEncoding.h"
#include "security/FileSecureStore.h"
#include "security/Keychain.h"
#include "service/ConstantsJson.h"

namespace {

const std::string kCodeItem = "SAVED_QR_CODE";
const std::string kPasswordItem = "SAVED_PASSWORD";
const std::string kPassword = "mật khẩu đã lưu";

std::string readAll(const std::filesystem::path& file) {
    std::string bytes;
    if (FILE* in = std::fopen(file.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            bytes.append(buffer, n);
        std::fclose(in);
    }
    return bytes;
}

void checkRequest(const std::string& code) {
    const auto url = Foundation::URL::fromString(lvt::ConstantsJson::qrLoginUrl(code));
    const auto plain = Foundation::URL::fromString(lvt::ConstantsJson::qrLoginUrl("q"));
    if (!url || !plain)
        lvt::fuzz::broken("sign-in URL does not parse");
    const std::string prefix = plain->percentEncodedPath().substr(0, plain->percentEncodedPath().size() - 1);
    const std::string& path = url->percentEncodedPath();
    if (url->host() != plain->host() || url->query() || url->fragment() || path.rfind(prefix, 0) != 0)
        lvt::fuzz::broken("the code changed the sign-in URL's structure");
    const std::string segment = path.substr(prefix.size());
    if ((segment.empty() && !code.empty()) || segment.find('/') != std::string::npos || segment == "." ||
        segment == "..")
        lvt::fuzz::broken("the code is not one path segment");
    if (Foundation::removingPercentEncoding(segment) != code)
        lvt::fuzz::broken("the segment does not decode to the code");
}

void checkKeptCode(const std::string& code) {
    const auto folder = lvt::fuzz::dataFolder() / "Library" / "Keychain";
    auto store = std::make_shared<Security::FileSecureStore>(folder);
    Security::Keychain::setStore(store);
    if (!Security::Keychain::setPassword(kPasswordItem, kPassword) ||
        !Security::Keychain::setPassword(kCodeItem, code))
        lvt::fuzz::broken("the secure store refused an item");
    // As at the next start: a new store over the same files.
    Security::Keychain::setStore(std::make_shared<Security::FileSecureStore>(folder));
    if (Security::Keychain::password(kCodeItem) != code)
        lvt::fuzz::broken("the kept code reads back changed");
    if (Security::Keychain::password(kPasswordItem) != kPassword)
        lvt::fuzz::broken("keeping the code changed the saved password");
    if (code.size() >= 8 && readAll(store->itemsFile()).find(code) != std::string::npos)
        lvt::fuzz::broken("the code stands in the secure store's file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lvt::fuzz::freshState();
    const std::string text(lvt::fuzz::text(data, size));
    checkRequest(text);
    checkKeptCode(text);

    if (size < 2)
        return 0;
    AVFoundation::CameraFrame frame;
    frame.width = data[0] + 1;
    frame.height = static_cast<int>((size - 1) / static_cast<std::size_t>(frame.width));
    frame.luma.assign(data + 1, data + 1 + static_cast<std::size_t>(frame.width) * frame.height);
    for (const auto& code : AVFoundation::QRCodeReader::read(frame)) {
        const auto& b = code.bounds;
        if (b.origin.x < 0 || b.origin.y < 0 || b.size.width < 0 || b.size.height < 0 ||
            b.origin.x + b.size.width > 1 || b.origin.y + b.size.height > 1)
            lvt::fuzz::broken("code bounds outside the frame");
        checkRequest(code.text);
        checkKeptCode(code.text);
    }
    return 0;
}
