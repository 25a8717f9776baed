/*
 * Runs the test server on OpenSSL over a loopback socket. The constructor loads the certificate
 * chain and key into one shared context and binds to a port the system picks. It then starts a
 * thread that accepts and serves one connection at a time. The destructor sets stopping, joins
 * that thread, then closes the listener and frees the context.
 */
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
    // Port 0 lets the system choose a free port; getsockname below reads back which one, which is
    // what getPort and address report.
    address.sin_port = 0;
    ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address));
    ::listen (listener, 8);

    socklen_t length = sizeof (address);
    getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
    port = ntohs (address.sin_port);

    // The thread starts last, once listener, port and context are set, since serve and handle read
    // them.
    thread = std::thread ([this] { serve(); });
}

TlsTestServer::~TlsTestServer()
{
    // Set before the join; serve notices it within one 50 ms poll, or after the connection it is
    // serving ends.
    stopping = true;
    thread.join();
    ::close (listener);
    SSL_CTX_free (static_cast<SSL_CTX*> (context));
}

void TlsTestServer::serve()
{
    while (! stopping)
    {
        pollfd waiting { listener, POLLIN, 0 };
        // The 50 ms timeout bounds how long the loop goes without checking stopping; a timeout or
        // error simply loops.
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

    // Only a completed handshake gets an answer; otherwise the connection is freed and closed
    // without any HTTP reply.
    if (SSL_accept (ssl) == 1)
    {
        answer ([ssl] (char* buffer, int size) { return SSL_read (ssl, buffer, size); },
                [ssl] (const void* data, size_t size) { return SSL_write (ssl, data, (int) size) > 0; });
        SSL_shutdown (ssl);
    }

    SSL_free (ssl);
}

} // namespace suvel::test

#endif
