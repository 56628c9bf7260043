#include <gtest/gtest.h>

#include <string>

#include "HostCheck.h"

namespace localserver {
namespace {

TEST(HostCheckTest, LoopbackNamesAndTheBoundAddressAreAcceptedWithOrWithoutAPort) {
    struct Case {
        const char* bound;
        const char* host;
        bool accepted;
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "127.255.255.254:65535", true},
        {"127.0.0.1", "LOCALHOST:8080", true},
        {"127.0.0.1", "[0:0:0:0:0:0:0:1]:80", true},
        {"127.0.0.1", "127.0.0.1:", false},
        {"127.0.0.1", "127.0.0.1:65536", false},
        {"127.0.0.1", "127.0.0.01", false},
        {"127.0.0.1", "127.0.1", false},
        {"127.0.0.1", "127.0.0.1.", false},
        {"127.0.0.1", "localhost.", false},
        {"127.0.0.1", "::1", false},
        {"127.0.0.1", "[::1", false},
        {"127.0.0.1", "[::ffff:127.0.0.1]", false},
        {"127.0.0.1", "192.168.1.5:8080", false},
        // The address the service was told to bind is its own name too; a wildcard names none.
        {"192.168.1.5", "192.168.1.5:8080", true},
        {"192.168.1.5", "192.168.1.50", false},
        {"fe80::1", "[FE80::1]:8080", true},
        {"0.0.0.0", "0.0.0.0", false},
        {"0.0.0.0", "127.0.0.1", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HostCheck(c.bound).accepts(c.host), c.accepted) << c.bound << " " << c.host;
    }
}

}  // namespace
}  // namespace localserver
