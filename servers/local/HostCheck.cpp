#include "HostCheck.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>

namespace localserver {

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool allDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

bool isPortNumber(const std::string& text) {
    return allDigits(text) && text.size() <= 5 && std::stoul(text) <= 65535;
}

// Four decimal parts of 0 to 255 without leading zeros, the first 127: the form a browser
// writes a loopback address in once it has read it from a URL.
bool isDottedLoopback(const std::string& host) {
    int parts = 0;
    size_t start = 0;
    while (parts < 4) {
        const size_t end = host.find('.', start);
        const std::string part = host.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!allDigits(part) || part.size() > 3 || (part.size() > 1 && part[0] == '0') || std::stoi(part) > 255 ||
            (parts == 0 && part != "127")) {
            return false;
        }
        ++parts;
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return parts == 4 && std::count(host.begin(), host.end(), '.') == 3;
}

bool isIpv6Loopback(const std::string& host) {
    in6_addr address{};
    return ::inet_pton(AF_INET6, host.c_str(), &address) == 1 && IN6_IS_ADDR_LOOPBACK(&address);
}

bool isWildcard(const std::string& address) {
    return address.empty() || address == "0.0.0.0" || address == "::";
}

}  // namespace

HostCheck::HostCheck(const std::string& boundAddress)
    : boundName_(isWildcard(boundAddress) ? "" : lowerCase(boundAddress)) {}

bool HostCheck::splitHostPort(const std::string& header, std::string& host, bool& bracketed) {
    size_t portAt = std::string::npos;
    bracketed = !header.empty() && header[0] == '[';
    if (bracketed) {
        const size_t close = header.find(']');
        if (close == std::string::npos) {
            return false;
        }
        host = header.substr(1, close - 1);
        if (close + 1 < header.size()) {
            if (header[close + 1] != ':') {
                return false;
            }
            portAt = close + 2;
        }
    } else {
        const size_t colon = header.find(':');
        host = header.substr(0, colon);
        if (colon != std::string::npos) {
            portAt = colon + 1;
        }
    }
    if (host.empty() || (portAt != std::string::npos && !isPortNumber(header.substr(portAt)))) {
        return false;
    }
    host = lowerCase(host);
    return true;
}

bool HostCheck::isLoopbackName(const std::string& host, bool bracketed) {
    if (bracketed) {
        return isIpv6Loopback(host);
    }
    return lowerCase(host) == "localhost" || isDottedLoopback(host);
}

bool HostCheck::accepts(const std::string& hostHeader) const {
    std::string host;
    bool bracketed = false;
    if (!splitHostPort(hostHeader, host, bracketed)) {
        return false;
    }
    return isLoopbackName(host, bracketed) || (!boundName_.empty() && host == boundName_);
}

}  // namespace localserver
