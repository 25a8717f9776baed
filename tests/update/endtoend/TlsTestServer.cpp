/*
 * Holds the part of the test server shared by both platforms: the response table and request log,
 * and the HTTP exchange itself. The table and log are guarded by one mutex, because tests change
 * and read them while the server thread answers connections. The platform files run the exchange
 * over their own TLS session, through read and write callbacks.
 */
#include "TlsTestServer.h"

#include <chrono>

namespace suvel::test
{

// Replaces any earlier response for the same target. answer copies the entry under the lock, so
// the change applies from the next request on.
void TlsTestServer::setResponse (const juce::String& pathAndQuery, TestResponse response)
{
    const std::lock_guard<std::mutex> lock (mutex);
    responses[pathAndQuery] = std::move (response);
}

juce::StringArray TlsTestServer::getRequests() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return requests;
}

void TlsTestServer::answer (const std::function<int (char*, int)>& read, const std::function<bool (const void*, size_t)>& write)
{
    juce::String request;
    char buffer[4096];

    // Reads until the blank line that ends the head. A request body is never read, and a closed or
    // failing stream stops with whatever arrived.
    while (! request.contains ("\r\n\r\n"))
    {
        const int received = read (buffer, (int) sizeof (buffer));
        if (received <= 0)
            break;
        request += juce::String::fromUTF8 (buffer, received);
    }

    const auto head = request.upToFirstOccurrenceOf ("\r\n\r\n", false, false);
    // The target is the text between the first two spaces of the request line, so the lookup key
    // includes any query string exactly as sent.
    const auto target = head.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);

    const auto response = [&]
    {
        const std::lock_guard<std::mutex> lock (mutex);
        requests.add (head);
        const auto found = responses.find (target);
        // Copied by construction: the framework's assignment copies an empty body through a null pointer.
        return found != responses.end() ? found->second : TestResponse { 404 };
    }();

    // A contentLength set by the test may differ from the body size, so a response can announce
    // more or fewer bytes than it sends.
    const auto length = response.contentLength >= 0 ? response.contentLength : (juce::int64) response.body.getSize();
    const auto header = "HTTP/1.1 " + juce::String (response.status) + " Test\r\n" + "Content-Length: "
                      + juce::String (length) + "\r\n" + "Connection: close\r\n" + response.extraHeaders + "\r\n";
    bool open = write (header.toRawUTF8(), header.getNumBytesAsUTF8());

    const auto* data = static_cast<const char*> (response.body.getData());
    const auto size = (int) response.body.getSize();
    // Without pieceSize the whole body goes in one write; jmax keeps the piece positive even for
    // an empty body.
    const int piece = response.pieceSize > 0 ? response.pieceSize : juce::jmax (1, size);

    // Stops when a write fails or the server is stopping, so a slow, paused body does not hold the
    // destructor's join for the whole transfer.
    for (int sent = 0; open && sent < size && ! stopping;)
    {
        if (response.pauseMs > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (response.pauseMs));

        const int n = juce::jmin (piece, size - sent);
        open = write (data + sent, (size_t) n);
        sent += n;
    }
}

} // namespace suvel::test
