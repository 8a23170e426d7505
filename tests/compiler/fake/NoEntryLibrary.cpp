// A library without the compiler's entry point, for the refusal of one.
extern "C" __attribute__((visibility("default"))) int NotTheEntryPoint() { return 0; }
