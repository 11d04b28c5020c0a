// Small components of the demo scene that shows the runner works before the game's scenes
// exist: a spinner and a mover driven by the script's joystick axis.
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"

namespace demo {

class Spinner : public engine::Component {
public:
    float degreesPerSecond = 90;
    static void Describe(engine::TypeBuilder<Spinner>& t) { t.Field("degreesPerSecond", &Spinner::degreesPerSecond); }
    void Update() override { transform()->Rotate({0, degreesPerSecond * engine::Time::deltaTime(), 0}); }
};

class Mover : public engine::Component {
public:
    float speed = 4;
    std::string reportFile = "demo-position.txt";
    static void Describe(engine::TypeBuilder<Mover>& t) {
        t.Field("speed", &Mover::speed);
        t.Field("reportFile", &Mover::reportFile);
    }
    void Update() override {
        engine::Vector2 in = engine::Input::State().GetAxis("Joystick");
        if (engine::Input::GetKey(engine::KeyCode::W)) in.y += 1;
        if (engine::Input::GetKey(engine::KeyCode::S)) in.y -= 1;
        if (engine::Input::GetKey(engine::KeyCode::D)) in.x += 1;
        if (engine::Input::GetKey(engine::KeyCode::A)) in.x -= 1;
        transform()->Translate(engine::Vector3(in.x, 0, in.y) * speed * engine::Time::deltaTime(), true);
    }
    void OnApplicationPause(bool paused) override {
        if (!paused) return;
        // Only a bare file name: the report always lands in the data folder.
        std::string name = std::filesystem::path(reportFile).filename().string();
        std::ofstream out(engine::Application::persistentDataPath() / name);
        auto p = transform()->position();
        out << "frame " << engine::Time::frameCount() << " position " << p.x << " " << p.y << " " << p.z << "\n";
    }
};

}  // namespace demo

TY_REGISTER(demo::Spinner);
TY_REGISTER(demo::Mover);
