// The game in a real window (Xvfb with Mesa's software GL under the test command): pictures are
// checked for properties a player would see, never against exact pixels.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/Resources.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Ui.h"
#include "platform/desktop/DesktopFrontEnd.h"
#include "platform/desktop/GlRenderer.h"
#include "tests/platform/desktop/DesktopFixture.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};
Rgb At(const FrameImage& p, int x, int yFromBottom) {
    const size_t i = (static_cast<size_t>(p.height - 1 - yFromBottom) * static_cast<size_t>(p.width) +
                      static_cast<size_t>(x)) *
                     3;
    return {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
}
int Distance(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

class Window : public DesktopTest {
  protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "no display (the test command runs these under xvfb-run)";
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        DesktopTest::SetUp();
    }
    void TearDown() override {
        if (!HaveDisplay()) return;
        DesktopTest::TearDown();
        front_.reset();
    }
    desktop::DesktopFrontEnd& Open(int w = 1280, int h = 720) {
        desktop::DesktopOptions o;
        o.width = w;
        o.height = h;
        o.vsync = false;
        front_ = desktop::MakeDesktopFrontEnd(o, std::make_unique<desktop::StoredDesktopSettings>());
        front_->Open();
        return *front_;
    }
    /// Steps `frames` fixed steps with a picture after each, then captures the last one.
    FrameImage Play(int frames) {
        for (int i = 0; i < frames; ++i) {
            front_->PollInput(Engine::Get().PendingInput());
            Engine::Get().Step();
            front_->Present();
        }
        FrameImage picture;
        EXPECT_TRUE(front_->Capture(picture));
        return picture;
    }
    std::unique_ptr<desktop::DesktopFrontEnd> front_;
};

TEST_F(Window, LevelOneShowsTheKnightInItsColoursOverAVariedScene) {
    Open();
    Engine::Get().LoadNow({-1, "level1"});
    const FrameImage p = Play(90);
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);
    int distinct = 0;
    const Rgb first = At(p, 0, 0);
    for (int y = 0; y < p.height; y += 16)
        for (int x = 0; x < p.width; x += 16) distinct += Distance(At(p, x, y), first) > 30;
    EXPECT_GT(distinct, 200) << "the picture is nearly one flat colour";
    const desktop::GlRenderer& r = front_->Renderer();
    EXPECT_LE(r.DrawCalls(), 200);
    const MeshInstance* torso = nullptr;
    for (const MeshInstance& m : r.Frame().meshes) {
        if (m.object == "Torso") torso = &m;
    }
    ASSERT_NE(torso, nullptr);
    const auto at = desktop::ProjectToScreen(r.Frame().camera, {1280, 720}, torso->world.Translation());
    ASSERT_TRUE(at);
    const Rgb seen = At(p, static_cast<int>(at->x), static_cast<int>(at->y));
    const Rgb material{static_cast<int>(torso->color.r * 255), static_cast<int>(torso->color.g * 255),
                       static_cast<int>(torso->color.b * 255)};
    // Lit, the steel is darker or brighter, but of its own hue: the seen colour is the material's
    // scaled by the light, within a little.
    const double k =
        (seen.r * material.r + seen.g * material.g + seen.b * material.b) /
        static_cast<double>(material.r * material.r + material.g * material.g + material.b * material.b);
    EXPECT_GT(k, 0.5);
    EXPECT_LT(k, 1.5);
    const Rgb scaled{static_cast<int>(material.r * k), static_cast<int>(material.g * k),
                     static_cast<int>(material.b * k)};
    EXPECT_LT(Distance(seen, scaled), 30) << seen.r << " " << seen.g << " " << seen.b;
    // Above the knight's head is sky, which looks nothing like steel.
    EXPECT_GT(Distance(At(p, static_cast<int>(at->x), 700), material), 90);
    // The HUD's pause button, once its screen has faded in, stands out from the sky around it.
    const CanvasItem* pause = nullptr;
    for (const CanvasItem& c : r.Frame().canvas) {
        if (c.object == "PauseButton") pause = &c;
    }
    ASSERT_NE(pause, nullptr);
    EXPECT_GT(pause->color.a, 0.3f);
    const int inX = static_cast<int>(pause->rect.min.x) + 6, inY = static_cast<int>(pause->rect.min.y) + 6;
    const int outY = static_cast<int>(pause->rect.min.y) - 12;
    EXPECT_GT(Distance(At(p, inX, inY), At(p, inX, outY)), 60);
}

TEST_F(Window, TheCanvasButtonsAndChineseLabelsAreDrawn) {
    Service<SystemLanguage>::Emplace<ChosenLanguage>("zh_CN");
    Open();
    Engine::Get().LoadNow({-1, "ui_example"});
    Play(2);
    // Open the example screen with its button, bottom-left, as a player would.
    Engine::Get().PendingInput().PointerDown({140, 60});
    Play(1);
    Engine::Get().PendingInput().PointerUp({140, 60});
    Play(1);
    // The pointer leaves, so the button shows its own colour, not its hover look.
    Engine::Get().PendingInput().PointerMove({1270, 710});
    const FrameImage p = Play(30);
    const Rgb background = At(p, 20, 700);
    const Rgb button = At(p, 100, 40);  // inside the Open button, off its label
    EXPECT_GT(Distance(button, background), 60);
    EXPECT_LT(Distance(button, {51, 102, 204}), 40);
    // The green button's label reads 开始 in white: many light pixels, none in its corners.
    int light = 0;
    for (int y = 520; y < 560; ++y)
        for (int x = 450; x < 530; ++x) {
            const Rgb c = At(p, x, 720 - y);
            light += c.r > 200 && c.g > 200 && c.b > 200;
        }
    EXPECT_GT(light, 80);
    const Rgb corner = At(p, 380, 720 - 570);
    EXPECT_FALSE(corner.r > 200 && corner.g > 200 && corner.b > 200);
}

TEST_F(Window, AWindowPressReachesTheCanvasOnAWindowOfAnotherShape) {
    desktop::DesktopFrontEnd& fe = Open(800, 800);
    Engine::Get().LoadNow({-1, "ui_example"});
    Play(1);
    const Vec2 drawable{static_cast<float>(fe.DrawableSize().width),
                        static_cast<float>(fe.DrawableSize().height)};
    const float scale = Canvas::ScaleFactor(drawable);
    // The Open button's centre, in window points from the top-left.
    const float x = (drawable.x / 2 - 500 * scale) * 800 / drawable.x;
    const float y = 800 - (drawable.y / 2 - 300 * scale) * 800 / drawable.y;
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(fe.Window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = static_cast<int>(x);
    e.button.y = static_cast<int>(y);
    SDL_PushEvent(&e);
    Play(1);
    const SceneObject* pressed = Engine::Get().GetSubsystem<UiEventSystem>().Pressed();
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(pressed->Name(), "OpenButton");
}

TEST_F(Window, LosingFocusPausesTheRunAndTheMuteKeyIsRemembered) {
    desktop::DesktopFrontEnd& fe = Open();
    Engine::Get().LoadNow({-1, "level1"});
    Play(1);
    // The display's own window events (mapping, focus) come first, so ours are the last word.
    for (int i = 0; i < 10; ++i) {
        SDL_Delay(10);
        fe.PollInput(Engine::Get().PendingInput());
    }
    Engine::Get().SetTimeScale(0.5);
    auto push = [&](SDL_Event e) {
        SDL_PushEvent(&e);
        fe.PollInput(Engine::Get().PendingInput());
    };
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.windowID = SDL_GetWindowID(fe.Window());
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(focus);
    EXPECT_EQ(Engine::Get().Time().timeScale, 0);
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(focus);
    EXPECT_EQ(Engine::Get().Time().timeScale, 0.5);
    // With the option off the game runs on in the background.
    Prefs::Get().SetInt("desktop.pauseOnFocusLoss", 0);
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(focus);
    EXPECT_EQ(Engine::Get().Time().timeScale, 0.5);

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(fe.Window());
    key.key.keysym.sym = SDLK_m;
    push(key);
    EXPECT_EQ(Prefs::Get().GetInt("audio.muted", 0), 1);
    push(key);
    EXPECT_EQ(Prefs::Get().GetInt("audio.muted", 0), 0);
}

TEST_F(Window, PicturesTextureMeshesAndCanvasImages) {
    // A red picture in a resources folder of its own, used by a box and by a canvas image.
    const TempFolder folder;
    const fs::path& root = folder.Path();
    fs::create_directories(root / "resources" / "tex");
    SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(red, nullptr, SDL_MapRGBA(red->format, 230, 20, 20, 255));
    ASSERT_EQ(IMG_SavePNG(red, (root / "resources" / "tex" / "red.png").c_str()), 0);
    SDL_FreeSurface(red);
    Resources::SetRoots({root});
    Open();
    Engine& e = Engine::Get();
    SceneObject* cam = e.CreateObject("Camera");
    cam->SetPosition({0, 0, -5});
    cam->AddComponent<Camera>()->clearColor = Color(0, 0, 0);
    auto* box = e.CreateObject("Box")->AddComponent<MeshRenderer>();
    box->size = {2, 2, 2};
    box->material.color = Color(1, 1, 1);
    box->material.emission = Color(0.5f, 0.5f, 0.5f, 1);  // lit or not, the picture shows
    box->material.texture = "tex/red";
    SceneObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* corner = e.CreateObject("Corner", canvas);
    auto* rt = corner->AddComponent<RectTransform>();
    rt->anchoredPosition = {-540, 260};
    rt->sizeDelta = {100, 100};
    corner->AddComponent<Image>()->sprite = MakePicture("tex/red");
    const FrameImage p = Play(2);
    const Rgb middle = At(p, 640, 360), image = At(p, 100, 620), background = At(p, 400, 100);
    EXPECT_GT(middle.r, middle.g + 60) << middle.r << " " << middle.g << " " << middle.b;
    EXPECT_GT(middle.r, 120);
    EXPECT_LT(Distance(image, {230, 20, 20}), 30) << image.r << " " << image.g << " " << image.b;
    EXPECT_LT(background.r + background.g + background.b, 30);
}

TEST_F(Window, TheProgramWritesTheCaptureOfItsLastFrame) {
    const TempFolder dir;
    const fs::path png = dir / "look.png";
    const ProcessResult run = RunProcess({QUORVEL_BINARY, "--scene", "1", "--frames", "20", "--capture",
                                          png.string(), "--data-dir", (dir / "data").string()},
                                         ProcessOptions().Env("SDL_AUDIODRIVER", "dummy").JoinErrToOut());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    SDL_Surface* s = IMG_Load(png.string().c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, 1280);
    EXPECT_EQ(s->h, 720);
    SDL_FreeSurface(s);
}

// A capture onto a full disk (a tiny tmpfs of its own) is one error line and exit 1, and leaves
// no file, whole or cut; one onto a FIFO is refused the same way and nothing waits on it.
TEST_F(Window, ACaptureThatCannotBeWrittenIsAnErrorAndLeavesNoFile) {
    const fs::path dir = fs::temp_directory_path() / ("quorvel-capture-full-" + std::to_string(::getpid()));
    fs::create_directories(dir / "disk");
    fs::create_directories(dir / "data");
    const std::string game = std::string("SDL_AUDIODRIVER=dummy timeout 60 ") + QUORVEL_BINARY +
                             " --scene 1 --frames 5 --data-dir " + (dir / "data").string() + " --capture ";
    const std::string out = " >" + (dir / "out.txt").string() + " 2>&1";
    const auto said = [&] {
        std::ifstream in(dir / "out.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0644), 0);
    int status = std::system((game + (dir / "fifo.png").string() + out).c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said();
    EXPECT_NE(said().find("quorvel: capture " + (dir / "fifo.png").string() + ": not written"),
              std::string::npos)
        << said();
    EXPECT_TRUE(fs::is_fifo(dir / "fifo.png"));
    // 16 KiB holds no 1280 x 720 picture.
    const fs::path png = dir / "disk" / "look.png";
    status = std::system(("unshare -m sh -c 'mount -t tmpfs -o size=16k tmpfs " + (dir / "disk").string() +
                          " || exit 77; " + game + png.string() + out + "; code=$?; ls " +
                          (dir / "disk").string() + " >>" + (dir / "out.txt").string() + "; exit $code'")
                             .c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
        fs::remove_all(dir);
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said();
    EXPECT_NE(said().find("quorvel: capture " + png.string() + ": not written (No space left on device)"),
              std::string::npos)
        << said();
    std::istringstream lines(said());  // the disk's files, listed after the run
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line != "look.png" && line != "look.png.part") << "left on the disk: " << line;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

/// A box and a sun over black, seen by the default camera.
FrameDescription BoxScene(Vec3 at, Vec3 size) {
    FrameDescription f;
    f.camera.clearColor = Color(0, 0, 0);
    LightDesc sun;
    sun.direction = Vec3{0.4f, -0.8f, 0.45f}.Normalized();
    sun.color = Color(1, 1, 1);
    f.lights.push_back(sun);
    MeshInstance box;
    box.world = Mat4::Trs(at, Quat::Euler(20, 30, 0), size);
    box.color = Color(0.8f, 0.7f, 0.5f);
    f.meshes.push_back(box);
    return f;
}

TEST_F(Window, ClosedShapesShowTheirNearSideMirroredOrNotAndTheirInsideAroundTheCamera) {
    desktop::DesktopFrontEnd& fe = Open();
    auto draw = [&](const FrameDescription& f) {
        fe.Renderer().Submit(f);
        fe.Present();
        FrameImage p;
        EXPECT_TRUE(fe.Capture(p));
        return p;
    };
    // A box is the same set of points scaled through a mirror: the same picture, not its inside.
    const FrameImage plain = draw(BoxScene({0, 1, 0}, {3, 3, 3}));
    const FrameImage mirrored = draw(BoxScene({0, 1, 0}, {-3, 3, 3}));
    ASSERT_EQ(plain.rgb.size(), mirrored.rgb.size());
    int differ = 0, covered = 0;
    for (int y = 0; y < plain.height; y += 4)
        for (int x = 0; x < plain.width; x += 4) {
            const Rgb a = At(plain, x, y), b = At(mirrored, x, y);
            covered += a.r + a.g + a.b > 30;
            differ += Distance(a, b) > 24;
        }
    EXPECT_GT(covered, 2000);
    EXPECT_LT(differ, 20) << "of " << covered;
    // Around the camera the box's inside is what the camera sees.
    const Rgb inside = At(draw(BoxScene({0, 1, -10}, {40, 40, 40})), 640, 360);
    EXPECT_GT(inside.r + inside.g + inside.b, 60) << inside.r << " " << inside.g << " " << inside.b;
}

}  // namespace
}  // namespace qv::test
