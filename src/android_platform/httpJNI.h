#pragma once

#include <string>

// Hands one request to the Java side's HttpManager; returns its answer, 0 when the Java
// method cannot be found (then no completion follows).
int androidRequestURL(int requestID, const std::string& url, const std::string& params, const std::string& path,
                      bool useGet, bool toFile, bool preserveBody);
