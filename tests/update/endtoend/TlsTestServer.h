#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace suvel::test
{

/** What the server answers for one path. */
struct TestResponse
{
    int status = 200;
    juce::MemoryBlock body;
    juce::String extraHeaders;        // each line ending in "\r\n"
    juce::int64 contentLength = -1;   // -1: the body's size
    int pieceSize = 0;                // > 0: send the body in pieces of this size ...
    int pauseMs = 0;                  // ... with a pause before each
};

/** A small HTTPS server on 127.0.0.1 for the update tests, one connection at a time: on OpenSSL, and
    on Mbed TLS on Windows. */
class TlsTestServer
{
public:
    TlsTestServer (const juce::File& certificatePem, const juce::File& keyPem);
    ~TlsTestServer();

    int getPort() const noexcept { return port; }
    juce::String address (const juce::String& path) const { return "https://127.0.0.1:" + juce::String (port) + path; }

    void setResponse (const juce::String& pathAndQuery, TestResponse response);

    /** The request lines and headers received so far, in order. */
    juce::StringArray getRequests() const;

private:
    void serve();
    void handle (int socket);

    /** Reads one request and sends its answer over a connection the platform's TLS keeps: `read` fills
        the buffer and gives the byte count (<= 0 at the end), `write` sends all the bytes or fails. */
    void answer (const std::function<int (char*, int)>& read, const std::function<bool (const void*, size_t)>& write);

    std::atomic<bool> stopping { false };
    int listener = -1;
    int port = 0;
    void* context = nullptr;
    mutable std::mutex mutex;
    std::map<juce::String, TestResponse> responses;
    juce::StringArray requests;
    std::thread thread;
};

} // namespace suvel::test
