// A library without the application's entry routine.
extern "C" __declspec(dllexport) int vorn_something_else() { return 1; }
