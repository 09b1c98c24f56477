// A catalogue's route table as anyone may write it (the stub serves any folder it is given): it is
// read or refused with its reason, and a text reply rewritten by a table that was read comes back. The
// input is the table, then after a NUL byte the reply.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "service-stub/ServiceStub.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = lvt::fuzz::text(data, size);
    const auto split = input.find('\0');
    const std::string table(input.substr(0, split));
    std::string reply = split == std::string_view::npos ? std::string("https://media.lyravontel.vn/a.jpg")
                                                        : std::string(input.substr(split + 1));
    const std::string before = reply;
    const auto refusal = lvt::stub::ServiceStub::checkRouteTable(table, &reply);
    if (refusal && refusal->empty())
        lvt::fuzz::broken("a table refused without a reason");
    if (refusal && reply != before)
        lvt::fuzz::broken("a refused table rewrote a reply");
    return 0;
}
