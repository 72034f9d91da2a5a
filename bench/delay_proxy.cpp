// A TCP forwarder that holds every chunk of bytes a fixed time in each direction: a database
// server on loopback reached as over an office network, without traffic control in the kernel.
// Each direction is a queue of chunks stamped with the time they may leave, so bytes are
// delayed, not throttled, and leave in the order they came.
//
//   delay_proxy LISTEN_PORT HOST PORT [DELAY_MS]   forwards 127.0.0.1:LISTEN_PORT to HOST:PORT
//   delay_proxy --calibrate [DELAY_MS]             ping-pong of small messages through it
//
// DELAY_MS is added each way (default 0.5).
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using Ns = long long;

Ns agora() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return Ns(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

[[noreturn]] void falha(const char* what) {
    perror(what);
    exit(1);
}

void semAtraso(int fd) {
    const int um = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
}

// A listening socket on 127.0.0.1:port (0: any free port, see portaDe).
int escuta(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int um = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 64) != 0)
        falha("listen");
    return fd;
}

int portaDe(int fd) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}

int conecta(const char* host, const char* port) {
    addrinfo dica{};
    dica.ai_family = AF_UNSPEC;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* r = nullptr;
    if (getaddrinfo(host, port, &dica, &r) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* p = r; p && fd < 0; p = p->ai_next) {
        fd = socket(p->ai_family, p->ai_socktype, p->ai_protocol);
        if (fd >= 0 && connect(fd, p->ai_addr, p->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(r);
    if (fd >= 0)
        semAtraso(fd);
    return fd;
}

// One direction of a connection: what was read from `de` waits in the queue until its time,
// then is written to `para`.
struct Sentido {
    int de = -1, para = -1;
    struct Pedaco {
        Ns sai;
        std::string bytes;
    };
    std::deque<Pedaco> fila;
    size_t escrito = 0;     // of the first chunk
    bool bloqueado = false; // the first chunk is due but the socket is full
    bool fim = false;       // `de` reached its end
    bool fechado = false;   // the end passed on to `para`

    // Writes every chunk that is due; false on a broken connection.
    bool escoa(Ns t) {
        bloqueado = false;
        while (!fila.empty() && fila.front().sai <= t) {
            const std::string& b = fila.front().bytes;
            const ssize_t n = send(para, b.data() + escrito, b.size() - escrito, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    bloqueado = true;
                    return true;
                }
                return false;
            }
            escrito += size_t(n);
            if (escrito == b.size()) {
                fila.pop_front();
                escrito = 0;
            }
        }
        if (fim && fila.empty() && !fechado) {
            shutdown(para, SHUT_WR);
            fechado = true;
        }
        return true;
    }
    // Reads what `de` has, stamped to leave `atraso` later; false on a broken connection.
    bool le(Ns atraso) {
        char buf[65536];
        const ssize_t n = recv(de, buf, sizeof buf, 0);
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        if (n == 0)
            fim = true;
        else
            fila.push_back({agora() + atraso, std::string(buf, size_t(n))});
        return true;
    }
};

struct Ligacao {
    Sentido ida, volta; // client to server, server to client
    bool quebrada = false;
    ~Ligacao() {
        close(ida.de);
        close(ida.para);
    }
};

// Accepts on `ouvinte` and forwards each connection to host:port, for ever.
void encaminha(int ouvinte, const std::string& host, const std::string& port, Ns atraso) {
    prctl(PR_SET_TIMERSLACK, 1UL); // wake-ups on time, not up to 50 µs late
    std::vector<std::unique_ptr<Ligacao>> ligacoes;
    for (;;) {
        std::vector<pollfd> fds{{ouvinte, POLLIN, 0}};
        Ns proximo = -1;
        for (const auto& l : ligacoes)
            for (const Sentido* s : {&l->ida, &l->volta}) {
                // A socket at its end is left out: it would report the hang-up for ever.
                fds.push_back({s->fim ? -1 : s->de, POLLIN, 0});
                if (s->bloqueado)
                    fds.push_back({s->para, POLLOUT, 0});
                else if (!s->fila.empty() && (proximo < 0 || s->fila.front().sai < proximo))
                    proximo = s->fila.front().sai;
            }
        timespec espera{};
        if (proximo >= 0) {
            const Ns falta = std::max<Ns>(0, proximo - agora());
            espera = {time_t(falta / 1'000'000'000), long(falta % 1'000'000'000)};
        }
        if (ppoll(fds.data(), fds.size(), proximo >= 0 ? &espera : nullptr, nullptr) < 0 &&
            errno != EINTR)
            falha("ppoll");
        if (fds[0].revents & POLLIN) {
            const int c = accept(ouvinte, nullptr, nullptr);
            const int s = c >= 0 ? conecta(host.c_str(), port.c_str()) : -1;
            if (c >= 0 && s < 0) {
                fprintf(stderr, "delay_proxy: cannot reach %s:%s\n", host.c_str(), port.c_str());
                close(c);
            } else if (c >= 0) {
                semAtraso(c);
                fcntl(c, F_SETFL, O_NONBLOCK);
                fcntl(s, F_SETFL, O_NONBLOCK);
                auto l = std::make_unique<Ligacao>();
                l->ida.de = l->volta.para = c;
                l->ida.para = l->volta.de = s;
                ligacoes.push_back(std::move(l));
            }
        }
        // Every readable socket is read, then whatever is due is written.
        for (size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                for (auto& l : ligacoes)
                    for (Sentido* s : {&l->ida, &l->volta})
                        if (s->de == fds[i].fd && !s->fim && !s->le(atraso))
                            l->quebrada = true;
        const Ns t = agora();
        std::erase_if(ligacoes, [&](const std::unique_ptr<Ligacao>& l) {
            return l->quebrada || !l->ida.escoa(t) || !l->volta.escoa(t) ||
                   (l->ida.fechado && l->volta.fechado);
        });
    }
}

// Answers every byte it receives on one connection, until its end.
void eco(int ouvinte) {
    const int c = accept(ouvinte, nullptr, nullptr);
    semAtraso(c);
    char buf[4096];
    ssize_t n;
    while ((n = recv(c, buf, sizeof buf, 0)) > 0)
        send(c, buf, size_t(n), MSG_NOSIGNAL);
    close(c);
}

// Median round trip, in ms, of `vezes` messages of 16 bytes sent to port and answered.
double pingPong(int port, int vezes) {
    const int fd = conecta("127.0.0.1", std::to_string(port).c_str());
    if (fd < 0)
        falha("connect");
    std::vector<double> ms;
    char msg[16] = "ping-pong-16-by";
    for (int i = 0; i < vezes; ++i) {
        const Ns t = agora();
        send(fd, msg, sizeof msg, 0);
        size_t lido = 0;
        while (lido < sizeof msg) {
            const ssize_t n = recv(fd, msg + lido, sizeof msg - lido, 0);
            if (n <= 0)
                falha("recv");
            lido += size_t(n);
        }
        ms.push_back((agora() - t) / 1e6);
    }
    close(fd);
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const bool calibra = argc >= 2 && strcmp(argv[1], "--calibrate") == 0;
    if (!calibra && argc < 4) {
        fprintf(stderr, "usage: delay_proxy LISTEN_PORT HOST PORT [DELAY_MS]\n"
                        "       delay_proxy --calibrate [DELAY_MS]\n");
        return 2;
    }
    const char* atrasoArg =
        calibra ? (argc >= 3 ? argv[2] : nullptr) : (argc >= 5 ? argv[4] : nullptr);
    const double atrasoMs = atrasoArg ? atof(atrasoArg) : 0.5;
    const Ns atraso = Ns(atrasoMs * 1e6);
    if (calibra) {
        const int ouvinteEco = escuta(0), ouvinteProxy = escuta(0);
        const int portaEco = portaDe(ouvinteEco);
        std::thread(eco, ouvinteEco).detach();
        std::thread(encaminha, ouvinteProxy, std::string("127.0.0.1"), std::to_string(portaEco),
                    atraso)
            .detach();
        const double via = pingPong(portaDe(ouvinteProxy), 2000);
        std::thread(eco, ouvinteEco).detach();
        const double direto = pingPong(portaEco, 2000);
        printf("calibration: 16-byte ping-pong, median round trip %.3f ms through the proxy "
               "(%.2f ms each way), %.3f ms direct\n",
               via, atrasoMs, direto);
        return 0;
    }
    const int ouvinte = escuta(atoi(argv[1]));
    printf("delay_proxy: 127.0.0.1:%d -> %s:%s, %.2f ms each way\n", portaDe(ouvinte), argv[2],
           argv[3], atrasoMs);
    fflush(stdout);
    encaminha(ouvinte, argv[2], argv[3], atraso);
}
