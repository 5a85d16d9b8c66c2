#pragma once
// Whether the other end of a TCP connection on this computer is a socket of
// this very process: how the connection gate tells the program's own
// connections from those of other processes before they have said anything.

namespace hxplatform {

// For a connected TCP socket (its descriptor): true when the peer's socket
// is open in this process. Asks the kernel for the peer socket by its
// addresses (the socket-diagnostics interface) and looks for it among the
// process's descriptors; false when either cannot be told.
bool peerIsThisProcess(int descriptor);

} // namespace hxplatform
