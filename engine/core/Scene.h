/*
 * Declares the container that owns a scene's objects and the progress record shared by work that
 * finishes over several frames.
 */
#pragma once
// Scenes and asynchronous operations.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

class GameObject;

class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    ~Scene();
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    std::vector<GameObject*> GetRootGameObjects() const;
    size_t objectCount() const { return objects_.size(); }
    bool isLoaded() const { return loaded_; }

private:
    friend class Engine;
    friend class GameObject;
    std::string name_;
    int buildIndex_;
    bool loaded_ = false;
    // Sole owner of the objects; the raw pointers from GetRootGameObjects are valid only while
    // these entries exist.
    std::vector<std::unique_ptr<GameObject>> objects_;
};

// Progress of something that completes over frames (scene loads, content loads, requests).
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    float progress() const { return progress_; }
    // Also true after a failure, so check failed() before using a result.
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    // Scene loads stop at 0.9 until this is true.
    bool allowSceneActivation = true;
    // Raised once by Complete or Fail; a listener added after that isn't called.
    Event<AsyncOperation&> completed;

    // Stored as given, with no clamping, and reaching 1 doesn't finish the operation: only
    // Complete or Fail does.
    void SetProgress(float p) { progress_ = p; }
    void Complete();
    void Fail(std::string error);

private:
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    std::string error_;
};

}  // namespace engine
