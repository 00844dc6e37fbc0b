/* The one export of the Termbridge library: the host calls it with the plugin's registrar. */
#ifndef TERMBRIDGE_C_API_H
#define TERMBRIDGE_C_API_H

#include "capi/EmbedderApi.h"

#if defined(_WIN32)
#if defined(TERMBRIDGE_BUILDING)
#define TERMBRIDGE_EXPORT __declspec(dllexport)
#else
#define TERMBRIDGE_EXPORT __declspec(dllimport)
#endif
#else
#define TERMBRIDGE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

TERMBRIDGE_EXPORT void TermbridgeCApiRegisterWithRegistrar(VxRegistrar *registrar);

#ifdef __cplusplus
}
#endif

#endif
