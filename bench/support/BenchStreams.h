#pragma once

// What the benchmarks of the game connection feed it: realistic table states and chat lines,
// their frames as the server writes them, a socket whose far end is not needed, and a poker
// client joined to the benchmarks' table.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <google/protobuf/message.h>

#include "android_platform/SocketCalls.h"
#include "poker.pb.h"

class PokerClient;
class PokerClientDelegate;
struct lua_State;

namespace benchstreams {

constexpr std::uint64_t kTable = 4242;
constexpr std::uint64_t kPlayer = 1003;

// Nine seated players, two pots, the flop, the speaker and the bets.
pb_table_state seatedTableState(std::uint32_t round);
// The same with blinds, gifts, the button and the betting limits, as a server sends it mid-hand.
pb_table_state ninePlayerTableState(std::uint32_t round);
// One of eight chat lines of the players at the table, short and long.
pb_sc_chat chatLine(int n);

// [name length][type name][body length][body], lengths 32-bit big-endian.
std::string frameOf(const google::protobuf::Message& message);

// Messages of one type, each as a whole frame and as its body alone.
struct Messages {
    std::vector<std::string> frames;
    std::vector<std::string> bodies;
    const google::protobuf::Message* prototype = nullptr;
    std::size_t frameBytes = 0;

    void add(const google::protobuf::Message& message);
    // The frames back to back, as one stream.
    std::string stream() const;
};

// The messages make(0), make(1), ... until there are `count` of them or their frames hold
// `minFrameBytes`, whichever comes first.
template <typename Make>
Messages makeMessages(Make make, std::size_t count, std::size_t minFrameBytes) {
    Messages messages;
    for (int n = 0; messages.frames.size() < count && messages.frameBytes < minFrameBytes; ++n) messages.add(make(n));
    return messages;
}

// The socket's far end is not needed: what is sent is thrown away.
class DiscardingSocket : public SocketCalls {
public:
    void connect(const std::string&, std::uint32_t, bool) override {}
    void sendBytes(const std::uint8_t*, std::size_t) override {}
    void disconnect() override {}
    void sessionConfirmed() override {}
};

// A client with an open connection joined to kTable as kPlayer, its delegate set, for the
// life of the object; the socket calls go nowhere meanwhile.
class JoinedClient {
public:
    JoinedClient(PokerClient* client, PokerClientDelegate* delegate);
    ~JoinedClient();
    JoinedClient(const JoinedClient&) = delete;
    JoinedClient& operator=(const JoinedClient&) = delete;

private:
    DiscardingSocket socket_;
    PokerClient* client_;
};

// One read of the socket as the Java side hands it over, run on this thread as one engine frame.
void receiveRead(const std::uint8_t* bytes, std::size_t count);

// The Lua state of the engine's default Lua engine.
lua_State* defaultLuaState();

// The scripts' side of a benchmark: a command handler that decodes the text it is given, as a
// real one does first, and counts it. Set up once per process.
void prepareDecodingScripts();
// How many commands that handler has decoded so far.
long decodedByScripts();

}  // namespace benchstreams
