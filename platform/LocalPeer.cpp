/*
 * Tells whether the far end of a connected TCP socket is open in this same process.
 * peerIsThisProcess reads both addresses of the connection, socketInode asks the kernel's socket
 * diagnostics for the inode of the socket at the other end, and holdsSocket looks for that inode
 * among the process's open descriptors. An inode of 0 stands for "not found", so a failed lookup
 * ends in false.
 */
#include "platform/LocalPeer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace hxplatform {

namespace {

// The inode of the socket whose own address is `from` and whose peer is
// `to`; 0 when the kernel names none.
unsigned long socketInode(const sockaddr_storage& from, const sockaddr_storage& to) {
    const int link = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (link < 0) {
        return 0;
    }
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message;
    // Fields not set below must be zero: an IPv4 address fills just the first of the four words of
    // idiag_src and idiag_dst.
    std::memset(&message, 0, sizeof message);
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // Without a dump flag the kernel looks up the one socket that matches the id instead of
    // listing many.
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = from.ss_family;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u;
    inet_diag_sockid& id = message.request.id;
    // No cookie is known for the peer's socket, so the kernel is told to match by addresses and
    // ports alone.
    id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    if (from.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(from);
        const auto& b = reinterpret_cast<const sockaddr_in&>(to);
        // Ports and addresses are copied as they are: both structures keep them in network byte
        // order.
        id.idiag_sport = a.sin_port;
        id.idiag_dport = b.sin_port;
        std::memcpy(id.idiag_src, &a.sin_addr, sizeof a.sin_addr);
        std::memcpy(id.idiag_dst, &b.sin_addr, sizeof b.sin_addr);
    } else if (from.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(from);
        const auto& b = reinterpret_cast<const sockaddr_in6&>(to);
        id.idiag_sport = a.sin6_port;
        id.idiag_dport = b.sin6_port;
        std::memcpy(id.idiag_src, &a.sin6_addr, sizeof a.sin6_addr);
        std::memcpy(id.idiag_dst, &b.sin6_addr, sizeof b.sin6_addr);
    } else {
        ::close(link);
        return 0;
    }
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    unsigned long inode = 0;
    if (::sendto(link, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
        ssize_t(sizeof message)) {
        alignas(nlmsghdr) char buffer[8192];
        ssize_t left = ::recv(link, buffer, sizeof buffer, 0);
        for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); left > 0 && NLMSG_OK(h, size_t(left)) && inode == 0;
             h = NLMSG_NEXT(h, left)) {
            // A failed lookup comes back as an error message of another type, which leaves the
            // inode at 0.
            if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY || h->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
                break;
            }
            inode = reinterpret_cast<const inet_diag_msg*>(NLMSG_DATA(h))->idiag_inode;
        }
    }
    ::close(link);
    return inode;
}

bool holdsSocket(unsigned long inode) {
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) {
        return false;
    }
    // The listing includes the descriptor that reads it, which is skipped.
    const int own = ::dirfd(folder);
    bool found = false;
    while (dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips names that are not wholly a number, such as "." and "..".
        if (end == entry->d_name || *end != '\0' || fd == own) {
            continue;
        }
        struct stat info {};
        // Inode numbers are unique only within one file system, so a plain file could have the
        // same number; the socket test rules that out.
        if (::fstat(int(fd), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_ino == inode) {
            found = true;
            break;
        }
    }
    ::closedir(folder);
    return found;
}

} // namespace

bool peerIsThisProcess(int descriptor) {
    sockaddr_storage mine{};
    sockaddr_storage peer{};
    socklen_t mineSize = sizeof mine;
    socklen_t peerSize = sizeof peer;
    if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&mine), &mineSize) != 0 ||
        ::getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) {
        return false;
    }
    const unsigned long inode = socketInode(peer, mine);
    return inode != 0 && holdsSocket(inode);
}

} // namespace hxplatform
