#pragma once
#include <functional>

class TForm1;

// The window program: the application object, the main window and the
// splash, then the event loop until the confirmed exit. `beforeShow`, if
// given, sees the main window once it is built and before it is shown.
int RunWindowProgram(int argc, char* argv[], const std::function<void(TForm1&)>& beforeShow = {});
