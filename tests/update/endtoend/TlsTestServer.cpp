#include "TlsTestServer.h"

#if ! JUCE_WINDOWS

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace suvel::test
{

TlsTestServer::TlsTestServer (const juce::File& certificatePem, const juce::File& keyPem)
{
    auto* ssl = SSL_CTX_new (TLS_server_method());
    SSL_CTX_use_certificate_chain_file (ssl, certificatePem.getFullPathName().toRawUTF8());
    SSL_CTX_use_PrivateKey_file (ssl, keyPem.getFullPathName().toRawUTF8(), SSL_FILETYPE_PEM);
    context = ssl;

    listener = ::socket (AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address));
    ::listen (listener, 8);

    socklen_t length = sizeof (address);
    getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
    port = ntohs (address.sin_port);

    thread = std::thread ([this] { serve(); });
}

TlsTestServer::~TlsTestServer()
{
    stopping = true;
    thread.join();
    ::close (listener);
    SSL_CTX_free (static_cast<SSL_CTX*> (context));
}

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

void TlsTestServer::serve()
{
    while (! stopping)
    {
        pollfd waiting { listener, POLLIN, 0 };
        if (poll (&waiting, 1, 50) <= 0)
            continue;

        const int socket = ::accept (listener, nullptr, nullptr);
        if (socket >= 0)
        {
            handle (socket);
            ::close (socket);
        }
    }
}

void TlsTestServer::handle (int socket)
{
    auto* ssl = SSL_new (static_cast<SSL_CTX*> (context));
    SSL_set_fd (ssl, socket);

    if (SSL_accept (ssl) != 1)
    {
        SSL_free (ssl);
        return;
    }

    juce::String request;
    char buffer[4096];

    while (! request.contains ("\r\n\r\n"))
    {
        const int read = SSL_read (ssl, buffer, (int) sizeof (buffer));
        if (read <= 0)
            break;
        request += juce::String::fromUTF8 (buffer, read);
    }

    const auto head = request.upToFirstOccurrenceOf ("\r\n\r\n", false, false);
    const auto target = head.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);

    const auto response = [&]
    {
        const std::lock_guard<std::mutex> lock (mutex);
        requests.add (head);
        const auto found = responses.find (target);
        // Copied by construction: the framework's assignment copies an empty body through a null pointer.
        return found != responses.end() ? found->second : TestResponse { 404 };
    }();

    const auto length = response.contentLength >= 0 ? response.contentLength : (juce::int64) response.body.getSize();
    const auto header = "HTTP/1.1 " + juce::String (response.status) + " Test\r\n" + "Content-Length: "
                      + juce::String (length) + "\r\n" + "Connection: close\r\n" + response.extraHeaders + "\r\n";
    SSL_write (ssl, header.toRawUTF8(), (int) header.getNumBytesAsUTF8());

    const auto* data = static_cast<const char*> (response.body.getData());
    const auto size = (int) response.body.getSize();
    const int piece = response.pieceSize > 0 ? response.pieceSize : juce::jmax (1, size);

    for (int sent = 0; sent < size && ! stopping;)
    {
        if (response.pauseMs > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (response.pauseMs));

        const int n = juce::jmin (piece, size - sent);
        if (SSL_write (ssl, data + sent, n) <= 0)
            break;
        sent += n;
    }

    SSL_shutdown (ssl);
    SSL_free (ssl);
}

} // namespace suvel::test

#endif
