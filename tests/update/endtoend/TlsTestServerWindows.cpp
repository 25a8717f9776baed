/*
 * Runs the same test server on Mbed TLS. A heap-allocated ServerState, stored in the untyped
 * context pointer, holds the listening socket, random generator, certificate, key and shared
 * configuration for the server's lifetime. The constructor seeds and loads all of these and binds
 * to a loopback port the system picks. It starts the serving thread only if every step succeeded.
 * serve then polls, accepts and passes each connection to handle, which runs the handshake and
 * gives answer read and write wrappers that retry until Mbed TLS makes progress.
 */
#include "TlsTestServer.h"

#if JUCE_WINDOWS

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <winsock2.h>

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

namespace suvel::test
{

namespace
{
    /** Everything Mbed TLS keeps for the server: the listening socket, the random generator, the
        certificate and key, and the configuration every connection shares. */
    struct ServerState
    {
        // Every member is initialised before any use, so the destructor can free them all even
        // when setup stopped partway.
        ServerState()
        {
            mbedtls_net_init (&listening);
            mbedtls_entropy_init (&entropy);
            mbedtls_ctr_drbg_init (&random);
            mbedtls_x509_crt_init (&certificate);
            mbedtls_pk_init (&key);
            mbedtls_ssl_config_init (&config);
        }

        ~ServerState()
        {
            mbedtls_net_free (&listening);
            mbedtls_ssl_config_free (&config);
            mbedtls_pk_free (&key);
            mbedtls_x509_crt_free (&certificate);
            mbedtls_ctr_drbg_free (&random);
            mbedtls_entropy_free (&entropy);
        }

        mbedtls_net_context listening;
        mbedtls_entropy_context entropy;
        mbedtls_ctr_drbg_context random;
        mbedtls_x509_crt certificate;
        mbedtls_pk_context key;
        mbedtls_ssl_config config;
    };

    /** Writes all of the bytes, or fails. */
    bool writeAll (mbedtls_ssl_context& ssl, const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*> (data);

        // mbedtls_ssl_write may take fewer bytes than offered, so the loop advances by what was
        // written. WANT_READ and WANT_WRITE retry the same bytes. Any other non-positive result
        // fails the whole write.
        while (size > 0)
        {
            const int written = mbedtls_ssl_write (&ssl, bytes, size);

            if (written == MBEDTLS_ERR_SSL_WANT_READ || written == MBEDTLS_ERR_SSL_WANT_WRITE)
                continue;
            if (written <= 0)
                return false;

            bytes += written;
            size -= (size_t) written;
        }

        return true;
    }
} // namespace

TlsTestServer::TlsTestServer (const juce::File& certificatePem, const juce::File& keyPem)
{
    auto* state = new ServerState();
    context = state;

    // The && chain stops at the first failing step. Port "0" asks the system for a free port.
    const bool ready = mbedtls_ctr_drbg_seed (&state->random, mbedtls_entropy_func, &state->entropy, nullptr, 0) == 0
                    && mbedtls_x509_crt_parse_file (&state->certificate, certificatePem.getFullPathName().toRawUTF8()) == 0
                    && mbedtls_pk_parse_keyfile (&state->key, keyPem.getFullPathName().toRawUTF8(), nullptr) == 0
                    && mbedtls_ssl_config_defaults (&state->config, MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_STREAM,
                                                    MBEDTLS_SSL_PRESET_DEFAULT) == 0
                    && mbedtls_ssl_conf_own_cert (&state->config, &state->certificate, &state->key) == 0
                    && mbedtls_net_bind (&state->listening, "127.0.0.1", "0", MBEDTLS_NET_PROTO_TCP) == 0;
    jassert (ready);

    // On failure no thread starts and listener stays -1, so the destructor's joinable check skips
    // the join.
    if (! ready)
        return;

    // The configuration gets the seeded generator only after every setup step succeeded; every
    // connection's session draws on it.
    mbedtls_ssl_conf_rng (&state->config, mbedtls_ctr_drbg_random, &state->random);
    listener = state->listening.fd;

    sockaddr_in address {};
    int length = sizeof (address);
    // The port chosen for "0" is read back from the socket itself.
    getsockname ((SOCKET) listener, reinterpret_cast<sockaddr*> (&address), &length);
    port = ntohs (address.sin_port);

    thread = std::thread ([this] { serve(); });
}

TlsTestServer::~TlsTestServer()
{
    stopping = true;

    if (thread.joinable())
        thread.join();

    // The state, with the listening socket and the TLS objects, is freed only after the thread has
    // stopped using them.
    delete static_cast<ServerState*> (context);
}

void TlsTestServer::serve()
{
    auto& state = *static_cast<ServerState*> (context);

    while (! stopping)
    {
        // Waits at most 50 ms for a connection so the loop checks stopping regularly; timeouts and
        // errors simply loop.
        if (mbedtls_net_poll (&state.listening, MBEDTLS_NET_POLL_READ, 50) <= 0)
            continue;

        mbedtls_net_context client;
        mbedtls_net_init (&client);

        // handle does not close the socket; the net_free below does, whether or not the accept
        // succeeded.
        if (mbedtls_net_accept (&state.listening, &client, nullptr, 0, nullptr) == 0)
            handle (client.fd);

        mbedtls_net_free (&client);
    }
}

void TlsTestServer::handle (int socket)
{
    auto& state = *static_cast<ServerState*> (context);
    mbedtls_net_context client;
    // A separate context wraps the accepted descriptor for the I/O callbacks; closing it stays
    // with serve's client.
    client.fd = socket;

    mbedtls_ssl_context ssl;
    mbedtls_ssl_init (&ssl);
    mbedtls_ssl_setup (&ssl, &state.config);
    mbedtls_ssl_set_bio (&ssl, &client, mbedtls_net_send, mbedtls_net_recv, nullptr);

    int handshake = 0;
    // Retries while the handshake only waits for more I/O; any other non-zero result ends the
    // connection without an answer.
    while ((handshake = mbedtls_ssl_handshake (&ssl)) == MBEDTLS_ERR_SSL_WANT_READ || handshake == MBEDTLS_ERR_SSL_WANT_WRITE) {}

    if (handshake != 0)
    {
        mbedtls_ssl_free (&ssl);
        return;
    }

    answer (
        [&ssl] (char* buffer, int size)
        {
            int read = 0;
            // Retries the same way, so answer sees data, zero at close, or a negative error, and
            // either of the last two ends its read loop.
            while ((read = mbedtls_ssl_read (&ssl, reinterpret_cast<unsigned char*> (buffer), (size_t) size)) == MBEDTLS_ERR_SSL_WANT_READ
                   || read == MBEDTLS_ERR_SSL_WANT_WRITE) {}
            return read;
        },
        [&ssl] (const void* data, size_t size) { return writeAll (ssl, data, size); });

    // Sends the TLS close notice before freeing the session, so the client sees an orderly end to
    // the stream.
    mbedtls_ssl_close_notify (&ssl);
    mbedtls_ssl_free (&ssl);
}

} // namespace suvel::test

#endif
