#pragma once
/// The request to end the application (the menu's quit, closing the window). The frame loop
/// finishes the current frame, then ends, and the program shuts the engine down normally:
/// every destroyed hook runs and the preferences store is closed.
namespace qv {

class QuitRequest {
  public:
    /// Asks for the end of the application after the current frame.
    static void Request();
    /// Whether the end has been asked for.
    static bool Requested();
    /// Withdraws the request (a new run in the same process starts without one).
    static void Clear();
};

}  // namespace qv
