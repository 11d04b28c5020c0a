/*
 * Shows a countdown for the loader's magnet. Start finds the power-up component, subscribes to its
 * event and keeps its shared magnet row. The event shows or hides the view, while Update polls the
 * row's remaining time and writes the label.
 */
#include "game/world/vehicles/LoaderUI.h"

#include <cmath>
#include <cstdio>

#include "game/world/vehicles/VehicleLoaderPowerUp.h"

TY_REGISTER(LoaderUI);

// Fractions are cut off, not rounded: 125.9 gives "02:05". NaN and infinity also read "00:00",
// which keeps them out of the integer cast.
std::string LoaderUI::Format(float seconds) {
    const int total = std::isfinite(seconds) && seconds > 0 ? static_cast<int>(seconds) : 0;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", total / 60, total % 60);
    return buf;
}

void LoaderUI::Start() {
    auto* e = engine::Engine::TryCurrent();
    vehicleLoaderPowerUp = e ? e->FindObjectOfType<VehicleEngine::VehicleLoaderPowerUp>(true) : nullptr;
    if (auto* loader = vehicleLoaderPowerUp.Get()) {
        loader->OnPowerUpLoader.Subscribe(this, &LoaderUI::HandlePowerUpLoader);
        magnetPower = loader->magnetEvent;
    }
}

void LoaderUI::HandlePowerUpLoader(VehicleEngine::PowerEvent&, bool magnetActive) {
    // Fetched again on each event, so the label follows the row the loader holds now.
    if (auto* loader = vehicleLoaderPowerUp.Get()) magnetPower = loader->magnetEvent;
    UIViewer* v = viewer.Get();
    if (!v) return;
    if (magnetActive)
        v->ShowView();
    else if (v->IsShow())
        v->HideView();
}

void LoaderUI::Update() {
    if (!magnetPower || !magnetPower->isPower) return;
    engine::Text* label = magnetTimeText.Get();
    if (!label) return;
    // Written only when the second changes, so a still frame lays nothing out again.
    std::string text = Format(magnetPower->TimeRemaining());
    if (label->text != text) label->SetText(std::move(text));
}
