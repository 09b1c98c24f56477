// service-stub --port N --catalogue DIR [--verbose] [--fault MODE[=VALUE][@PATTERN]]...: serves a catalogue
// folder on 127.0.0.1 until interrupted, with the faults given (see FaultOption.h).

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include <semaphore.h>

#include <vector>

#include "foundation/Log.h"
#include "service-stub/FaultOption.h"
#include "service-stub/ServiceStub.h"

namespace {
sem_t stopSignal;
void onSignal(int) {
    sem_post(&stopSignal);
}
}  // namespace

int main(int argc, char** argv) {
    lvt::stub::ServiceStub::Options options;
    options.keepRequests = false;  // it serves until stopped, and nothing here reads them
    std::vector<lvt::stub::FaultOption> faults;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            options.port = std::atoi(argv[++i]);
        } else if (arg == "--catalogue" && i + 1 < argc) {
            options.catalogue = argv[++i];
        } else if (arg == "--verbose") {
            options.printRequests = true;
        } else if (auto fault = arg == "--fault" && i + 1 < argc ? lvt::stub::FaultOption::parse(argv[++i])
                                                                 : std::nullopt) {
            faults.push_back(*fault);
        } else {
            std::cerr << "usage: service-stub --port N --catalogue DIR [--verbose] [--fault "
                      << lvt::stub::FaultOption::usage() << "]..." << std::endl;
            return 2;
        }
    }
    // With --verbose the stub logs every request; the log goes to the terminal.
    Foundation::Log::Registration terminal;
    if (options.printRequests)
        terminal = Foundation::Log::addTerminal();
    lvt::stub::ServiceStub stub(options);
    // The first fault given wins where several match.
    for (auto it = faults.rbegin(); it != faults.rend(); ++it)
        stub.setFault("", it->pattern, it->fault);
    if (!stub.start()) {
        std::cerr << "service-stub: cannot start: " << stub.failure() << std::endl;
        return 1;
    }
    std::cout << "service-stub listening on " << stub.baseUrl() << " (API at " << stub.apiBaseUrl() << ")"
              << std::endl;
    sem_init(&stopSignal, 0, 0);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (sem_wait(&stopSignal) != 0) {
    }
    stub.stop();
    return 0;
}
