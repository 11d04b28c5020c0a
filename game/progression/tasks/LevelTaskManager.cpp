/*
 * Runs the quest line from the saved position to the payout. Awake fetches the record and builds
 * the chapters, and StartTask, once the HUD has started, picks the map's chapter or the loop.
 * Process counts matching work on the current task and raises the progress and completion events;
 * ClaimLevelTask then pays and hands over to NextTask, which moves on or enters the loop. The
 * saved index in `_data` leads and TaskStatIndex follows it, so the index must be written before
 * the next task is made current.
 */
#include "game/progression/tasks/LevelTaskManager.h"

#include "engine/core/Input.h"
#include "engine/platform/Platform.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/RatingManager.h"
#include "game/foundation/ui/GameplayLinks.h"
#include "game/foundation/ui/HUD.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/ui/MoneyUI.h"
#include "game/progression/maps/MapTransition.h"
#include "game/progression/tasks/LevelTaskViewController.h"

TY_REGISTER(TaskSystem::LevelTaskManager);

namespace TaskSystem {

namespace {
// These types name a specific target, so Process compares ids for them. For the other types the id
// is ignored.
bool IdChecked(TaskType t) {
    return t == TaskType::MACHINE_INPUT || t == TaskType::MACHINE_OUTPUT || t == TaskType::OPEN_MACHINE ||
           t == TaskType::SELL_RESOURCE || t == TaskType::UPGRADE_HOUSE || t == TaskType::MACHINE_LEVELUP;
}
// Counted from zero, so this is the eighth task of whichever chapter is playing.
constexpr int kReviewTaskIndex = 7;
}  // namespace

// Clears the mirror even when there is no record, so Process can count from 0 again.
void LevelTaskStatEvent::Reset() {
    Counter = 0;
    if (!data) return;
    data->SetCounter(0);
    data->SetIsCompleted(false);
    data->SetIsClaim(false);
}

bool LevelTaskManager::ValidateChapters(const std::vector<std::shared_ptr<LevelTaskData>>& chapters) {
    for (const auto& c : chapters)
        if (c && c->ChapterIndex == -1) {
            // One task is not enough: when the loop restarts, its first task would be the one
            // already current, and SetCurrentLevelTaskStatEvent ignores a task that is already
            // current. Nothing would be announced and the chain would stop.
            if (c->TaskStats.size() >= 2) return true;
            engine::Log::Error("LevelTaskManager: the loop chapter needs at least two tasks, has {}",
                               c->TaskStats.size());
            return false;
        }
    engine::Log::Error("LevelTaskManager: no loop chapter (-1)");
    return false;
}

void LevelTaskManager::Awake() {
    DataManager* dm = DataManager::Instance();
    _data = dm ? dm->GetData<LevelTaskManager_Data>(id) : nullptr;
    // The methods below use `_data` without a null check, so a record has to exist even when no
    // DataManager is there.
    if (!_data) _data = std::make_shared<LevelTaskManager_Data>(id);
    // The chapters must be built before StartTask can run, as it looks its chapter up among them.
    GenerateLevelTasks();
    if (HUD* hud = HUD::Instance()) hud->OnStarted.Subscribe(this, [this] { StartTask(); });
    GameplayLinks::Get().LevelTaskChapterIndex.Bind(this, [this]() -> std::optional<int> {
        // Until a chapter is set the link answers with no value instead of a made-up index.
        if (!CurrentLevelTaskDataEvent) return std::nullopt;
        return CurrentLevelTaskDataEvent->ChapterIndex;
    });
}

void LevelTaskManager::GenerateLevelTasks() {
    _levelTaskEvents.clear();
    DataManager* dm = DataManager::Instance();
    GameConfig* config = dm ? dm->Config() : nullptr;
    if (!config) return;
    // The result is not used: a bad configuration is logged and the chapters are still built.
    ValidateChapters(config->LevelTaskStats);
    for (const auto& row : config->LevelTaskStats) {
        if (!row) continue;
        auto chapter = std::make_shared<LevelTaskDataEvent>();
        chapter->ChapterIndex = row->ChapterIndex;
        for (size_t i = 0; i < row->TaskStats.size(); ++i) {
            auto task = std::make_shared<LevelTaskStatEvent>();
            const std::string rid = TaskEvent_Data::LevelId(id, static_cast<int>(i));
            task->data = dm->GetData<TaskEvent_Data>(rid);
            // This shared_ptr points at one element but shares ownership of the whole row, so the
            // row stays alive as long as any of its tasks. The row's vector must not be resized
            // meanwhile, or the pointer would dangle.
            task->Stat = std::shared_ptr<LevelTaskStats>(row, &row->TaskStats[i]);
            task->Counter = task->data ? task->data->Counter() : 0;
            chapter->taskEvents.push_back(std::move(task));
        }
        _levelTaskEvents.push_back(std::move(chapter));
    }
}

std::shared_ptr<LevelTaskDataEvent> LevelTaskManager::GetLevelTaskDataEvent(int chapterIndex) const {
    for (const auto& c : _levelTaskEvents)
        if (c->ChapterIndex == chapterIndex) return c;
    return nullptr;
}

void LevelTaskManager::StartTask() {
    if (started_) return;
    started_ = true;
    // Once the loop has begun it wins over the map's own chapter. A map without a chapter also
    // gives -1: if map 4 has no row, GetLevelTaskIndex(4) returns -1 and the loop chapter is
    // played.
    const int chapter = _data->IsLoopingTasks() ? -1 : GetLevelTaskIndex(MapSystem::MapTransition::Current());
    SetCurrentLevelTaskDataEvent(GetLevelTaskDataEvent(chapter));
}

void LevelTaskManager::SetCurrentLevelTaskDataEvent(std::shared_ptr<LevelTaskDataEvent> chapter) {
    if (!chapter || chapter->taskEvents.empty()) {
        engine::Log::Warning("LevelTaskManager: no chapter to play");
        return;
    }
    CurrentLevelTaskDataEvent = chapter;
    int index = _data->CurrentLevelTaskStatIndex();
    // The saved index may not fit the chapter, for instance after tasks were removed from the
    // config. With 6 tasks, a saved 9 becomes 5 and a saved -2 becomes 0. The corrected value is
    // saved, because SetCurrentLevelTaskStatEvent reads the index back from the record.
    if (index < 0 || index >= chapter->TaskEventCount()) {
        const int clamped = std::clamp(index, 0, chapter->TaskEventCount() - 1);
        engine::Log::Warning("LevelTaskManager: saved task index {} outside chapter {}; using {}", index,
                             chapter->ChapterIndex, clamped);
        index = clamped;
        _data->SetCurrentLevelTaskStatIndex(index);
    }
    TaskStatIndex = index;
    SetCurrentLevelTaskStatEvent(chapter->taskEvents[static_cast<size_t>(index)]);
}

void LevelTaskManager::SetCurrentLevelTaskStatEvent(std::shared_ptr<LevelTaskStatEvent> task) {
    // Setting the same task again raises no event and leaves the claimed flag as it is.
    if (!task || task == currentLevelTaskStatEvent) return;
    currentLevelTaskStatEvent = task;
    TaskStatIndex = _data->CurrentLevelTaskStatIndex();
    // The flag belongs to the current task, so it starts over with each new one.
    _data->SetIsCurrentTaskStatClaimed(false);
    OnLevelTaskChanged.Raise(currentLevelTaskStatEvent.get());
    if (_data->CurrentLevelTaskStatIndex() == kReviewTaskIndex)
        if (auto* rating = Rating::RatingManager::Instance()) rating->RequestReview();
}

void LevelTaskManager::Process(TaskType type, const std::string& id, const std::function<void()>& OnCompleted) {
    LevelTaskStatEvent* task = currentLevelTaskStatEvent.get();
    if (!task || !task->Stat || task->Stat->Type != type) return;
    // An empty id passes for every type, so a caller that does not know the target still counts.
    if (IdChecked(type) && !id.empty() && id != task->Stat->Id) return;
    // Further work after the target is dropped, so the counter cannot pass it and the completion
    // below is raised once.
    if (task->IsCompleted() || task->Counter >= task->Stat->NumberOfProcess) return;
    ++task->Counter;
    if (task->data) {
        task->data->SetCounter(task->Counter);
        // The record is marked complete before the events go out, so listeners that ask
        // IsCompleted get the new answer. With a target of 3, the third call moves the counter
        // from 2 to 3, saves both values, then raises the update (3, 3) and the completion.
        if (task->Counter >= task->Stat->NumberOfProcess) task->data->SetIsCompleted(true);
    }
    OnLevelTaskUpdated.Raise(task->Counter, task->Stat->NumberOfProcess);
    if (task->Counter == task->Stat->NumberOfProcess) {
        if (OnCompleted) OnCompleted();
        OnLevelTaskCompleted.Raise();
    }
}

void LevelTaskManager::AutoComplete() {
    LevelTaskStatEvent* task = currentLevelTaskStatEvent.get();
    if (!task || !task->Stat) return;
    // A task that waits on a pad gets its pad opened first, as if bought.
    auto open = [](UnlockSystem::UnlockListener* listener) {
        if (!listener || listener->IsUnlocked()) return;
        if (UnlockSystem::UnlockController* spot = listener->CurrentController()) spot->DebugUnlock();
    };
    const std::string& target = task->Stat->Id;
    if (task->Stat->Type == TaskType::OPEN_MACHINE) {
        if (target == "Debarker") open(debarkerListener.Get());
        else if (target == "Canting") open(cantingListener.Get());
        else if (target == "Resaw") open(resawListener.Get());
    } else if (task->Stat->Type == TaskType::OPEN_REALTOR) {
        open(officeListener.Get());
    } else if (task->Stat->Type == TaskType::OPEN_FORKLIFT) {
        // Forklift tasks have no listener reference, so the pad is searched for by its id.
        for (auto* spot : engine::Engine::Current().FindObjectsOfType<UnlockSystem::UnlockController>(true))
            if (spot->id == target && !spot->Unlocked()) spot->DebugUnlock();
    }
    // Opening the pad may already have completed the task through Process, and a finished task
    // must not be announced a second time.
    if (task->IsCompleted()) return;
    task->Counter = task->Stat->NumberOfProcess;
    if (task->data) {
        task->data->SetCounter(task->Counter);
        task->data->SetIsCompleted(true);
    }
    OnLevelTaskUpdated.Raise(task->Counter, task->Stat->NumberOfProcess);
    // Announced like a played completion, so the card claims it.
    OnLevelTaskCompleted.Raise();
}

void LevelTaskManager::Update() {
    // Developer key: complete the current task.
    if (engine::Input::GetKeyDown(engine::KeyCode::T)) AutoComplete();
}

void LevelTaskManager::ClaimLevelTask(engine::Transform* spawnPoint, engine::Transform* targetPoint) {
    LevelTaskStatEvent* task = currentLevelTaskStatEvent.get();
    if (!task || !task->Stat) return;
    PlayerStats* ps = PlayerStats::Instance();
    const int experience = task->Stat->Experience;
    if (ps) {
        // The experience arrives with the flying icons; a make-up later covers icons that never land.
        const int expected = ps->Experience() + experience;
        const int level = ps->Level();
        if (GameManager* gm = GameManager::Instance(); gm && gm->Timer())
            gm->Timer()->Add(
                this,
                [expected, level] {
                    PlayerStats* stats = PlayerStats::Instance();
                    if (stats && stats->Experience() < expected && stats->Level() == level)
                        stats->AddExperience(expected - stats->Experience());
                },
                kExperienceMakeUpDelay);
    }
    // Marked as claimed before NextTask runs, so the record of the finished task is closed by the
    // time another one becomes current.
    if (task->data) task->data->SetIsClaim(true);
    _data->SetIsCurrentTaskStatClaimed(true);
    _data->SetTaskCounter(Extensions::SaturatingAdd(_data->TaskCounter(), 1));
    engine::Platform().analytics().Design("Task:Task_count:" + std::to_string(_data->TaskCounter()) +
                                          "_Task_description:" + task->Stat->Description);
    // A level-up screen follows; it brings the card back when its reward is claimed.
    if (ps && ps->Experience() + experience >= ps->TargetExperience())
        if (auto* card = LevelTaskViewController::Instance()) card->HideTaskView();
    HUD* hud = HUD::Instance();
    // With a HUD the experience travels as icons; without one it is credited directly. Money below
    // follows the same pattern with MoneyUI.
    if (hud) hud->GenerateItems(experience, spawnPoint, targetPoint);
    else if (ps) ps->AddExperience(experience);
    if (MoneyUI* money = MoneyUI::Instance())
        money->GenerateItems(task->Stat->Money, spawnPoint, targetPoint, "progression", "task_completed", 1, 1);
    else if (ps) ps->AddMoney(task->Stat->Money);
    if (AudioManager* audio = AudioManager::Instance())
        if (audio->GetItem("OrderComplete")) audio->GetItem("OrderComplete")->Play();
    // Must stay last: it replaces the current task, and the payout above still reads from `task`.
    NextTask();
}

void LevelTaskManager::NextTask() {
    if (!CurrentLevelTaskDataEvent) return;
    const int next = _data->CurrentLevelTaskStatIndex() + 1;
    // Past the last task the loop begins. In the loop chapter itself this same branch starts it
    // over.
    if (next >= CurrentLevelTaskDataEvent->TaskEventCount()) {
        ActivateLoopTasks();
        return;
    }
    _data->SetCurrentLevelTaskStatIndex(next);
    TaskStatIndex = next;
    SetCurrentLevelTaskStatEvent(CurrentLevelTaskDataEvent->taskEvents[static_cast<size_t>(next)]);
}

void LevelTaskManager::ActivateLoopTasks() {
    auto loop = GetLevelTaskDataEvent(-1);
    if (!loop) {
        engine::Log::Error("LevelTaskManager: no loop chapter");
        return;
    }
    _data->SetIsLoopingTasks(true);
    // The loop is played again and again, so its tasks must lose their counters and their
    // completed and claimed marks, or Process would refuse to count them.
    for (auto& t : loop->taskEvents) t->Reset();
    // Index 0 is stored before the chapter is set, because SetCurrentLevelTaskDataEvent takes its
    // starting task from the record.
    _data->SetCurrentLevelTaskStatIndex(0);
    _data->SetIsCurrentTaskStatClaimed(false);
    SetCurrentLevelTaskDataEvent(loop);
}

// Puts a single task in place without the saved chain: the chapter holds no tasks, the saved index
// is untouched, and with no record the task's completion is judged by its counter alone.
void LevelTaskManager::SetCurrentTask(int chapterIndex, int taskIndex, std::shared_ptr<LevelTaskStats> stat) {
    CurrentLevelTaskDataEvent = std::make_shared<LevelTaskDataEvent>(LevelTaskDataEvent{chapterIndex, {}});
    currentLevelTaskStatEvent = std::make_shared<LevelTaskStatEvent>(LevelTaskStatEvent{std::move(stat), 0, nullptr});
    TaskStatIndex = taskIndex;
    OnLevelTaskChanged.Raise(currentLevelTaskStatEvent.get());
}

bool LevelTaskManager::IsCurrent(int chapterIndex, int taskIndex) const {
    return currentLevelTaskStatEvent && CurrentLevelTaskDataEvent &&
           CurrentLevelTaskDataEvent->ChapterIndex == chapterIndex && TaskStatIndex == taskIndex;
}

}  // namespace TaskSystem
