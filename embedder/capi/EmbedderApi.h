/* The C interface between a plugin and the host that embeds it. A plugin gets a registrar, takes its
 * messenger, sets handlers for named channels and sends binary messages. Everything is reached
 * through the function table that each registrar and messenger carries, so a plugin library needs
 * no link-time dependency on the host executable.
 *
 * Threads: handlers, reply handlers and tasks run on the host's main thread. Sending, responding and
 * posting tasks are safe from any thread; delivery happens on the main thread in one FIFO order. */
#ifndef VORNEX_EMBEDDER_API_H
#define VORNEX_EMBEDDER_API_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VxEmbedderApi VxEmbedderApi;

typedef struct VxMessenger {
    const VxEmbedderApi *api;
} VxMessenger;

typedef struct VxRegistrar {
    const VxEmbedderApi *api;
} VxRegistrar;

/* Identifies one incoming message; answered exactly once with VxMessengerRespond. */
typedef struct VxResponseHandle VxResponseHandle;

typedef void (*VxMessageHandler)(VxMessenger *messenger, const char *channel, const uint8_t *message,
                                 size_t size, VxResponseHandle *handle, void *userData);
/* Called exactly once per sent message. An empty reply means nobody handled it. */
typedef void (*VxReplyHandler)(const uint8_t *reply, size_t size, void *userData);
/* Called exactly once per posted task; cancelled is true when the host shuts down first. */
typedef void (*VxTaskCallback)(void *userData, bool cancelled);
typedef void (*VxRegistrarDestroyed)(VxRegistrar *registrar, void *userData);

struct VxEmbedderApi {
    size_t size;
    VxMessenger *(*registrarMessenger)(VxRegistrar *registrar);
    void (*registrarOnDestroyed)(VxRegistrar *registrar, VxRegistrarDestroyed callback, void *userData);
    void (*setHandler)(VxMessenger *messenger, const char *channel, VxMessageHandler handler, void *userData);
    bool (*send)(VxMessenger *messenger, const char *channel, const uint8_t *message, size_t size,
                 VxReplyHandler replyHandler, void *userData);
    bool (*respond)(VxMessenger *messenger, VxResponseHandle *handle, const uint8_t *reply, size_t size);
    bool (*postTask)(VxMessenger *messenger, VxTaskCallback task, void *userData);
};

VxMessenger *VxRegistrarGetMessenger(VxRegistrar *registrar);
/* The callback runs when the host destroys the registrar (engine shutdown). */
void VxRegistrarSetDestroyedCallback(VxRegistrar *registrar, VxRegistrarDestroyed callback, void *userData);
/* A null handler removes the channel's handler. */
void VxMessengerSetHandler(VxMessenger *messenger, const char *channel, VxMessageHandler handler,
                           void *userData);
bool VxMessengerSend(VxMessenger *messenger, const char *channel, const uint8_t *message, size_t size,
                     VxReplyHandler replyHandler, void *userData);
bool VxMessengerRespond(VxMessenger *messenger, VxResponseHandle *handle, const uint8_t *reply, size_t size);
bool VxMessengerPostTask(VxMessenger *messenger, VxTaskCallback task, void *userData);

#ifdef __cplusplus
}
#endif

#endif
