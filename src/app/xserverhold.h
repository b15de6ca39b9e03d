#pragma once

// A connection of our own to the X server, held while one application
// object of the program ends and the next begins. An X server resets when
// its last client leaves, and refuses a client that connects meanwhile; on a
// fresh virtual display the screen probe is that last client. Does nothing
// where there is no X server or no X client library.
class XServerHold final
{
public:
    XServerHold();
    ~XServerHold();
    XServerHold(const XServerHold&) = delete;
    XServerHold& operator=(const XServerHold&) = delete;

    bool isHeld() const { return m_connection != nullptr; }

private:
    void* m_library = nullptr;
    void* m_connection = nullptr;
};
