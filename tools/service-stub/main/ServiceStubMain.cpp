// service-stub --port N --catalogue DIR [--verbose]: serves a catalogue folder on 127.0.0.1 until
// interrupted.

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include <semaphore.h>

#include "foundation/Log.h"
#include "service-stub/ServiceStub.h"

namespace {
sem_t stopSignal;
void onSignal(int) {
    sem_post(&stopSignal);
}
}  // namespace

int main(int argc, char** argv) {
    lvt::stub::ServiceStub::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            options.port = std::atoi(argv[++i]);
        } else if (arg == "--catalogue" && i + 1 < argc) {
            options.catalogue = argv[++i];
        } else if (arg == "--verbose") {
            options.printRequests = true;
        } else {
            std::cerr << "usage: service-stub --port N --catalogue DIR [--verbose]" << std::endl;
            return 2;
        }
    }
    // With --verbose the stub logs every request; the log goes to the terminal.
    Foundation::Log::Registration terminal;
    if (options.printRequests) {
        terminal = Foundation::Log::addTerminal();
    }
    lvt::stub::ServiceStub stub(options);
    if (!stub.start()) {
        std::cerr << "service-stub: cannot read the catalogue or bind the port" << std::endl;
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
