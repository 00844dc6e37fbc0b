#pragma once

namespace embedder {

// Base of every plugin object; its registrar owns it and destroys it when the host shuts down.
class Plugin {
public:
    virtual ~Plugin() = default;
};

} // namespace embedder
