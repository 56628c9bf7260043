#pragma once

#include <jni.h>

// One JVM per test process (ctest runs every test case as its own process), started with
// -Xcheck:jni. The full flavour carries the desktop Java side; the bare flavour carries classes
// of the same names that lack the methods the core calls, for the failure paths.
// Starting loads libtamarack.so through System.load, so JNI_OnLoad runs as in the app.
namespace EmbeddedJvm {

enum class Flavor { Full, Bare };

// Starts the VM on first use (a second call with another flavour fails the test).
JNIEnv* start(Flavor flavor = Flavor::Full);
JNIEnv* env();

}  // namespace EmbeddedJvm
