#pragma once
// The console lines printed while it lives (the services print theirs) kept off the program's report.

#include <iostream>
#include <sstream>

namespace lvt::bench {

class QuietConsole {
  public:
    QuietConsole();
    ~QuietConsole();
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;

  private:
    std::ostringstream console_;
    std::streambuf* previous_;
};

}  // namespace lvt::bench
