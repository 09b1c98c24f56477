#pragma once
// The app's screens and account services, put where the shell makes them: every ShellFactory slot the
// screens fill and the interface files they load. The program and the journeys install the same set.

namespace lvt {

class AppScreens {
  public:
    static void install();
};

}  // namespace lvt
