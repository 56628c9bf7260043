#pragma once

namespace engine {

// Lets the IME dispatcher open and close the Java side's keyboard: its showKeyboard(String)
// and hideKeyboard() on the renderer class. Called once the VM is known.
void installJavaKeyboard();

}  // namespace engine
