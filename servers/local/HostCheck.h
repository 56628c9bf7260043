#pragma once

#include <string>

namespace localserver {

// Which Host headers name this service. A page elsewhere can point its own name at 127.0.0.1
// and reach the service from the player's browser, but it still sends its own name as the Host:
// only loopback addresses (127.0.0.0/8 dotted, [::1]) and "localhost" are answered, with or
// without a port, plus the address the service was told to bind, which its answers name.
class HostCheck {
public:
    // `boundAddress` is the listening address; a wildcard adds no name.
    explicit HostCheck(const std::string& boundAddress);

    bool accepts(const std::string& hostHeader) const;

    // "localhost", a dotted 127.x.y.z, or an IPv6 loopback literal given without its brackets.
    static bool isLoopbackName(const std::string& host, bool bracketed);

private:
    // The name part of "name[:port]" or "[v6][:port]", lower case; false when the header is not
    // of that form or the port is not a port number.
    static bool splitHostPort(const std::string& header, std::string& host, bool& bracketed);

    std::string boundName_;
};

}  // namespace localserver
