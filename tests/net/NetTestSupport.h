#pragma once

// Fixtures shared by the tests of the game connection: frames put together by hand, a
// recorder in place of the Java socket, and a catcher of the log and of notifications.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <google/protobuf/message.h>

#include "android_platform/SocketCalls.h"
#include "android_platform/socketJNI.h"
#include "engine/base/AutoreleasePool.h"
#include "mflib/MFNotification.h"
#include "mflib/MFNotificationCenter.h"
#include "net/SessionMessage.h"

namespace nettest {

using Bytes = std::vector<std::uint8_t>;

inline void appendBigEndian32(Bytes& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The wire layout itself: [name length][name][body length][body], so the code is checked
// against the layout and not against its own encoder.
inline Bytes rawFrame(const std::string& name, const std::string& body) {
    Bytes frame;
    appendBigEndian32(frame, static_cast<std::uint32_t>(name.size()));
    frame.insert(frame.end(), name.begin(), name.end());
    appendBigEndian32(frame, static_cast<std::uint32_t>(body.size()));
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

inline Bytes frameOf(const google::protobuf::Message& message) {
    return rawFrame(message.GetDescriptor()->full_name(), message.SerializeAsString());
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Stands in for the Java socket: records what the core asks of it, and decodes every frame
// sent back into a message.
class RecordingSocket : public SocketCalls {
public:
    RecordingSocket() { androidSetSocketCalls(this); }
    ~RecordingSocket() override { androidSetSocketCalls(nullptr); }

    void connect(const std::string& host, std::uint32_t port, bool isSSL) override {
        connects.push_back(host + ":" + std::to_string(port) + (isSSL ? ":tls" : ":tcp"));
    }
    void sendBytes(const std::uint8_t* bytes, std::size_t count) override {
        SessionMessage* decoded = nullptr;
        const int used = SessionMessage::deserialize(bytes, count, &decoded);
        EXPECT_EQ(used, static_cast<int>(count)) << "each send carries exactly one whole frame";
        sent.emplace_back(decoded ? decoded->getMessageCopy() : nullptr);
    }
    void disconnect() override { ++disconnects; }
    void sessionConfirmed() override { ++sessionConfirmations; }

    // The sent messages' one-line text forms, each prefixed by its type name.
    std::vector<std::string> sentTexts() const {
        std::vector<std::string> texts;
        for (const auto& message : sent) {
            texts.push_back(message ? message->GetDescriptor()->full_name() + " " + message->ShortDebugString()
                                    : std::string("(undecodable)"));
        }
        return texts;
    }

    std::vector<std::string> connects;
    std::vector<std::unique_ptr<google::protobuf::Message>> sent;
    int disconnects = 0;
    int sessionConfirmations = 0;
};

// Everything written to the log while it lives: without a JVM the log goes to standard error
// (fd 2), through the Java side to standard output (fd 1). Captures nest: an inner one takes
// the lines written while it lives.
class LogCapture {
public:
    explicit LogCapture(int fd = 2) : fd_(fd), file_(std::tmpfile()) {
        flushAll();
        saved_ = ::dup(fd_);
        ::dup2(::fileno(file_), fd_);
    }
    ~LogCapture() {
        flushAll();
        ::dup2(saved_, fd_);
        ::close(saved_);
        std::fclose(file_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const {
        flushAll();
        std::string text;
        char chunk[4096];
        off_t offset = 0;
        for (ssize_t n; (n = ::pread(::fileno(file_), chunk, sizeof chunk, offset)) > 0; offset += n) {
            text.append(chunk, static_cast<std::size_t>(n));
        }
        return text;
    }

private:
    static void flushAll() {
        std::fflush(stdout);
        std::fflush(stderr);
    }
    int fd_;
    std::FILE* file_;
    int saved_ = -1;
};

// Counts the notifications of the names it listens to.
class NotificationRecorder : public engine::Ref {
public:
    explicit NotificationRecorder(std::vector<std::string> names) : names_(std::move(names)) {
        for (const std::string& name : names_) {
            MFNotificationCenter::sharedNotificationCenter()->addObserver(
                this, notification_selector(NotificationRecorder::record), name.c_str());
        }
    }
    ~NotificationRecorder() override {
        for (const std::string& name : names_) {
            MFNotificationCenter::sharedNotificationCenter()->removeObserver(this, name.c_str());
        }
    }
    void record(MFNotification* notification) { posted.emplace_back(notification->getNotificationID()); }
    int count(const std::string& name) const {
        int n = 0;
        for (const std::string& posted_name : posted) n += posted_name == name ? 1 : 0;
        return n;
    }

    std::vector<std::string> posted;

private:
    std::vector<std::string> names_;
};

}  // namespace nettest
