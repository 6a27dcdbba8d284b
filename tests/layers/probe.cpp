// One include, compiled with the include path of the target a probe stands for: it compiles when
// that target may see the header and fails when it may not (see CMakeLists.txt beside this file).
#include PROBE_HEADER
