// A stand-in for the desktop's session manager (X session management over ICE): it takes one
// client, and once that client has registered ends the session as a logout does: "save
// yourself" with shutdown, then "die" once the client has saved. Prints the address for
// SESSION_MANAGER, reads the client's process id, then prints one line for each step it sees;
// once the client has told that it saved, the client is stopped (SIGSTOP) before "saved", so
// that a test can look at what it saved before anything else can happen.
//   session_standin [any]
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

constexpr int ERROR_SIZE = 256;
constexpr int WAIT_MILLISECONDS = 30000;

bool closed = false;
pid_t clientProcess = 0;
int interactStyle = SmInteractStyleNone;

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

Bool AllowLocalClients(char*) {
    return True;
}

Status RegisterClient(SmsConn connection, SmPointer, char*) {
    char* id = SmsGenerateClientID(connection);
    SmsRegisterClientReply(connection, id);
    std::free(id);
    Say("registered");
    // What a logout asks of every client: save its data and its state, on the way out.
    SmsSaveYourself(connection, SmSaveBoth, True, interactStyle, False);
    Say("save-yourself");
    return 1;
}

void InteractRequest(SmsConn connection, SmPointer, int) {
    Say("interact");
    SmsInteract(connection);
}

void InteractDone(SmsConn, SmPointer, Bool cancelShutdown) {
    Say(cancelShutdown ? "shutdown-cancelled" : "interact-done");
}

void SaveYourselfDone(SmsConn connection, SmPointer, Bool success) {
    // Stopped where a session manager may end it for good: what it saved is saved by now.
    if (clientProcess > 0) kill(clientProcess, SIGSTOP);
    Say(success ? "saved" : "save-failed");
    SmsDie(connection);
    Say("die");
}

void CloseConnection(SmsConn connection, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    SmsCleanUp(connection);
    closed = true;
}

void Ignore(SmsConn, SmPointer) {}
void IgnoreRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void FreeProperties(SmsConn, SmPointer, int count, SmProp** properties) {
    for (int i = 0; i < count; ++i) SmFreeProperty(properties[i]);
    std::free(properties);
}
void FreeNames(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i) std::free(names[i]);
    std::free(names);
}

Status NewClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    callbacks->register_client.callback = RegisterClient;
    callbacks->interact_request.callback = InteractRequest;
    callbacks->interact_done.callback = InteractDone;
    callbacks->save_yourself_request.callback = IgnoreRequest;
    callbacks->save_yourself_phase2_request.callback = Ignore;
    callbacks->save_yourself_done.callback = SaveYourselfDone;
    callbacks->close_connection.callback = CloseConnection;
    callbacks->set_properties.callback = FreeProperties;
    callbacks->delete_properties.callback = FreeNames;
    callbacks->get_properties.callback = Ignore;
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    // A client gone before "die" reaches it is no failure of the session.
    signal(SIGPIPE, SIG_IGN);
    // "any": the client may ask the user (and so may cancel the logout); else it may not.
    if (argc > 1 && std::string_view(argv[1]) == "any") interactStyle = SmInteractStyleAny;
    char error[ERROR_SIZE] = "";
    if (!SmsInitialize("wendle-tests", "1.0", NewClient, nullptr, AllowLocalClients, ERROR_SIZE,
                       error)) {
        std::fprintf(stderr, "session_standin: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, ERROR_SIZE, error) || count == 0) {
        std::fprintf(stderr, "session_standin: %s\n", error);
        return 1;
    }
    for (int i = 0; i < count; ++i) IceSetHostBasedAuthProc(listeners[i], AllowLocalClients);
    char* address = IceComposeNetworkIdList(count, listeners);
    Say(address);
    std::free(address);
    // The client's process, which is stopped once it has told that it saved.
    long pid = 0;
    if (std::scanf("%ld", &pid) == 1) clientProcess = static_cast<pid_t>(pid);

    IceConn client = nullptr;
    while (!closed) {
        std::vector<pollfd> watched;
        for (int i = 0; i < count; ++i)
            watched.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        if (client != nullptr) watched.push_back({IceConnectionNumber(client), POLLIN, 0});
        if (poll(watched.data(), watched.size(), WAIT_MILLISECONDS) <= 0) {
            std::fprintf(stderr, "session_standin: nothing happened\n");
            return 1;
        }
        for (int i = 0; i < count; ++i) {
            if ((watched[static_cast<std::size_t>(i)].revents & POLLIN) == 0 || client != nullptr)
                continue;
            IceAcceptStatus status;
            client = IceAcceptConnection(listeners[i], &status);
            if (client == nullptr) continue;
            while (IceConnectionStatus(client) == IceConnectPending) {
                if (IceProcessMessages(client, nullptr, nullptr) != IceProcessMessagesSuccess)
                    break;
            }
            if (IceConnectionStatus(client) != IceConnectAccepted) {
                IceCloseConnection(client);
                client = nullptr;
            }
        }
        if (client != nullptr && (watched.back().revents & (POLLIN | POLLHUP)) != 0 &&
            static_cast<int>(watched.size()) > count) {
            if (IceProcessMessages(client, nullptr, nullptr) != IceProcessMessagesSuccess)
                closed = true;
        }
    }
    Say("closed");
    IceFreeListenObjs(count, listeners);
    return 0;
}
