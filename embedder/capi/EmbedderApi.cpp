/*
 * Forwards plain C calls through the function table stored in the registrar or messenger, so the
 * call lands in the host that made the object. A null object ends here with null, false or no
 * effect, while channel, data and callback arguments pass on unchecked for the table's function to
 * judge.
 */
#include "capi/EmbedderApi.h"

extern "C" {

VxMessenger *VxRegistrarGetMessenger(VxRegistrar *registrar) {
    return registrar ? registrar->api->registrarMessenger(registrar) : nullptr;
}

void VxRegistrarSetDestroyedCallback(VxRegistrar *registrar, VxRegistrarDestroyed callback, void *userData) {
    if (registrar)
        registrar->api->registrarOnDestroyed(registrar, callback, userData);
}

void VxMessengerSetHandler(VxMessenger *messenger, const char *channel, VxMessageHandler handler,
                           void *userData) {
    if (messenger)
        messenger->api->setHandler(messenger, channel, handler, userData);
}

// On a null messenger the reply handler is not called, so userData still belongs to the caller.
bool VxMessengerSend(VxMessenger *messenger, const char *channel, const uint8_t *message, size_t size,
                     VxReplyHandler replyHandler, void *userData) {
    return messenger && messenger->api->send(messenger, channel, message, size, replyHandler, userData);
}

bool VxMessengerRespond(VxMessenger *messenger, VxResponseHandle *handle, const uint8_t *reply, size_t size) {
    return messenger && messenger->api->respond(messenger, handle, reply, size);
}

bool VxMessengerPostTask(VxMessenger *messenger, VxTaskCallback task, void *userData) {
    return messenger && messenger->api->postTask(messenger, task, userData);
}

} // extern "C"
