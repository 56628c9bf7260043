#pragma once

// Connects the interfaces that the lower layers (src/mflib, src/net) declare to what the JNI
// layer, the script bridge and the avatar manager provide. Idempotent.
class AppWiring {
public:
    static void install();
};
