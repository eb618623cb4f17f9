#pragma once
/// The states of the main menu, kept in `Menu2D::menuState` as a whole number. The numbers are
/// what the scene's controls pass to `SetMenuState`: `KeyboardMenu` is 31, not 5.
enum class MenuType : int {
    MainMenu = 0,      ///< no sub-screen is up; the only state in which the menu takes clicks
    ExitMenu = 1,      ///< the quit confirmation
    MoreGameMenu = 2,  ///< the more-games screen (entered through SetMenuState only)
    ScoreMenu = 3,     ///< the score screen
    RateMenu = 4,      ///< the rate prompt
    KeyboardMenu = 31  ///< the on-screen keyboard (entered through SetMenuState only)
};
