/*
 * Follows objects and components through scene changes, activation and destruction. Journal writes
 * its lifecycle hooks into a vector owned by the fixture, and tests compare that log or the update
 * counters after stepping frames. A requested scene is built at the end of the frame, so tests
 * step once before looking at it. The updates of its components begin in the frame after. The
 * fixture has several alias names only so that the tests are grouped under separate suites.
 */
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineFixture.hpp"
#include "engine/GameObject.hpp"
#include "engine/Ref.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Template.hpp"

namespace peelora::test {
namespace {

// Records its hooks into a shared journal, tagged with its object's name.
class Journal : public Component {
 public:
  explicit Journal(std::vector<std::string>& log) : log_(log) {}
  void awake() override { log_.push_back(gameObject().name() + ":awake"); }
  void onEnable() override { log_.push_back(gameObject().name() + ":enable"); }
  void start() override { log_.push_back(gameObject().name() + ":start"); }
  // Counted and not logged, so the log holds only changes of state and can be compared as a whole.
  void update(float) override { ++updates; }
  void onDisable() override { log_.push_back(gameObject().name() + ":disable"); }
  void onDestroy() override { log_.push_back(gameObject().name() + ":destroy"); }
  int updates = 0;
  int value = 0;

 private:
  std::vector<std::string>& log_;
};

// The journal outlives the scenes: TearDown unloads them, running their last hooks.
class WithJournal : public EngineFixture {
 protected:
  std::vector<std::string> log;
};

using SceneSwitching = WithJournal;

TEST_F(SceneSwitching, LoadHappensAtEndOfFrameAndKeptObjectsSurvive) {
  // The builder runs later, inside step(), so it captures the fixture's log and not a local that
  // might be gone by then.
  SceneManager::registerScene("A", [&](Scene& s) {
    s.createObject("plain").addComponent<Journal>(log);
    GameObject& kept = s.createObject("kept");
    kept.setTag("Keep");
    kept.addComponent<Journal>(log);
    kept.dontDestroyOnLoad();
  });
  SceneManager::registerScene("B", [&](Scene& s) { s.createObject("b").addComponent<Journal>(log); });

  SceneManager::loadScene("A");
  EXPECT_EQ(SceneManager::activeSceneName(), "");
  step();
  ASSERT_EQ(SceneManager::activeSceneName(), "A");
  // Handles and not pointers, because one of the two objects is about to be destroyed and must
  // still be testable afterwards.
  Ref<GameObject> plain(SceneManager::find("plain"));
  Ref<GameObject> kept(SceneManager::findWithTag("Keep"));
  ASSERT_TRUE(plain);
  ASSERT_TRUE(kept);
  step();

  SceneManager::loadScene("B");
  EXPECT_EQ(SceneManager::activeSceneName(), "A") << "the change waits for the end of the frame";
  step();
  EXPECT_EQ(SceneManager::activeSceneName(), "B");
  EXPECT_FALSE(plain);
  EXPECT_TRUE(kept);
  EXPECT_EQ(SceneManager::findWithTag("Keep"), kept.get());
  // Read after the switch, so the difference of one below shows exactly one update per frame in
  // the new scene, neither a stop nor a double registration.
  const int updatesBefore = kept->getComponent<Journal>()->updates;
  step();
  EXPECT_EQ(kept->getComponent<Journal>()->updates, updatesBefore + 1) << "kept objects keep running";
  EXPECT_NE(std::find(log.begin(), log.end(), "plain:destroy"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "kept:destroy"), log.end());
}

TEST_F(SceneSwitching, ReloadingTheActiveSceneBuildsItAfreshAndSaysItIsAReload) {
  int builds = 0;
  SceneManager::registerScene("A", [&](Scene& s) {
    ++builds;
    s.createObject("x");
  });
  SceneManager::registerScene("B", [](Scene&) {});
  SceneManager::loadScene("A");
  step();
  EXPECT_FALSE(SceneManager::activeSceneReloaded());
  Ref<GameObject> first(SceneManager::find("x"));
  // Loading the name that is already active must not be skipped as a no-op. The builder runs a
  // second time, the handle to the old x goes empty and find() returns the new one.
  SceneManager::loadScene(SceneManager::activeSceneName());
  step();
  EXPECT_EQ(builds, 2);
  EXPECT_FALSE(first);
  EXPECT_TRUE(SceneManager::find("x"));
  EXPECT_TRUE(SceneManager::activeSceneReloaded());
  // The reload mark describes the latest load only, so moving on to another scene clears it.
  SceneManager::loadScene("B");
  step();
  EXPECT_FALSE(SceneManager::activeSceneReloaded());
}

TEST_F(SceneSwitching, UnknownSceneIsAnErrorAndChangesNothing) {
  SceneManager::registerScene("A", [](Scene&) {});
  SceneManager::loadScene("A");
  step();
  // The failed request is stepped like a valid one, so a switch that was merely delayed would be
  // noticed.
  SceneManager::loadScene("Nope");
  step();
  EXPECT_EQ(SceneManager::activeSceneName(), "A");
  EXPECT_FALSE(Log::captured().empty());
}

using Lifecycle = WithJournal;

TEST_F(Lifecycle, AwakeSeesBuilderValuesThenStartBeforeFirstUpdate) {
  int seenInAwake = -1;
  class Reader : public Component {
   public:
    explicit Reader(int& seen) : seen_(seen) {}
    // Copies the value as it stands when the hook runs, which shows whether the builder had
    // already set it.
    void awake() override { seen_ = value; }
    int value = 0;

   private:
    int& seen_;
  };
  SceneManager::registerScene("A", [&](Scene& s) {
    GameObject& o = s.createObject("o");
    o.addComponent<Journal>(log);
    // The value is assigned after addComponent() has returned. If awake ran inside that call, it
    // would see 0 and not 42, so hooks have to wait until the builder is done.
    o.addComponent<Reader>(seenInAwake).value = 42;
    EXPECT_TRUE(log.empty()) << "no hook runs while the scene is being built";
  });
  SceneManager::loadScene("A");
  step();
  EXPECT_EQ(seenInAwake, 42);
  // The scene arrived at the end of the frame, after that frame's updates, so start is still
  // missing. The next step runs start and then the first update, which leaves the counter at 1.
  EXPECT_EQ(log, (std::vector<std::string>{"o:awake", "o:enable"}));
  step();
  EXPECT_EQ(log.back(), "o:start");
  EXPECT_EQ(SceneManager::find("o")->getComponent<Journal>()->updates, 1);
}

TEST_F(Lifecycle, InactiveObjectsWaitForTheirFirstActivation) {
  SceneManager::registerScene("A", [&](Scene& s) {
    GameObject& parent = s.createObject("parent");
    // The child is active itself but counts as inactive through its parent, so not even awake runs
    // in the three frames that follow.
    parent.setActive(false);
    s.createObject("child", &parent).addComponent<Journal>(log);
  });
  SceneManager::loadScene("A");
  step(3);
  EXPECT_TRUE(log.empty());
  // The second argument includes inactive objects. Without it the hidden parent could not be
  // found.
  GameObject* parent = SceneManager::find("parent", true);
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(SceneManager::find("child"), nullptr) << "find skips inactive objects";
  parent->setActive(true);
  step();
  EXPECT_EQ(log, (std::vector<std::string>{"child:awake", "child:enable", "child:start"}));
  // Disabling runs its hook inside setActive(), so the log is checked without another step.
  parent->setActive(false);
  EXPECT_EQ(log.back(), "child:disable");
}

// Most frames change nothing of the tree, yet each frame updates the tree as it is after the
// change made since the last one.
TEST_F(Lifecycle, EachFrameUpdatesTheTreeAsTheFrameBeforeLeftIt) {
  SceneManager::registerScene("A", [&](Scene& s) {
    s.createObject("a").addComponent<Journal>(log);
    s.createObject("b").addComponent<Journal>(log);
    s.createObject("hidden").setActive(false);
    s.createObject("d");
  });
  SceneManager::loadScene("A");
  // The first frame builds the scene and the second updates it, so a and b both stand at 1 before
  // the first change.
  step(2);
  auto find = [](const char* name) { return SceneManager::find(name, true); };
  // Returns -1 both for a missing object and for one without a Journal. It looks the object up
  // afresh each time, since rows of the table create and destroy them.
  auto updates = [&](const char* name) {
    Journal* journal = find(name) != nullptr ? find(name)->getComponent<Journal>() : nullptr;
    return journal != nullptr ? journal->updates : -1;
  };
  struct Change {
    const char* what;
    std::function<void()> make;
    std::vector<int> updatesOfABCAndD;
  };
  // The rows build on each other and must keep their order. Hiding a leaves it at 1 while b goes
  // to 2. Showing it again gives 2 and 3. Moving b under the hidden object holds it at 3 while a
  // reaches 3. A component added between frames is updated in the very next one, as c shows with
  // its first 1.
  const Change changes[] = {
      {"a hidden", [&] { find("a")->setActive(false); }, {1, 2, -1, -1}},
      {"a shown", [&] { find("a")->setActive(true); }, {2, 3, -1, -1}},
      {"b moved under a hidden object", [&] { find("b")->setParent(find("hidden")); }, {3, 3, -1, -1}},
      {"c made", [&] { SceneManager::activeScene().createObject("c").addComponent<Journal>(log); }, {4, 3, 1, -1}},
      {"b's parent shown", [&] { find("hidden")->setActive(true); }, {5, 4, 2, -1}},
      {"d given a component", [&] { find("d")->addComponent<Journal>(log); }, {6, 5, 3, 1}},
      {"c's component destroyed", [&] { find("c")->getComponent<Journal>()->destroy(); }, {7, 6, -1, 2}},
      {"b destroyed", [&] { find("b")->destroy(); }, {8, -1, -1, 3}},
  };
  for (const Change& change : changes) {
    // Exactly one frame follows each change, so a tree refreshed one frame late would be off by
    // one in that row.
    change.make();
    step();
    EXPECT_EQ((std::vector<int>{updates("a"), updates("b"), updates("c"), updates("d")}), change.updatesOfABCAndD)
        << change.what;
  }
}

TEST_F(Lifecycle, AComponentThatThrowsIsLoggedAndTheOthersKeepRunning) {
  class Faulty : public Component {
   public:
    void update(float) override { throw std::runtime_error("broken update"); }
  };
  SceneManager::registerScene("A", [&](Scene& s) {
    s.createObject("bad").addComponent<Faulty>();
    s.createObject("good").addComponent<Journal>(log);
    // Thrown after both objects exist. The scene still becomes active and keeps what was built so
    // far.
    throw std::runtime_error("builder gave up");
  });
  SceneManager::loadScene("A");
  step(3);
  EXPECT_EQ(SceneManager::activeSceneName(), "A");
  // Of the three frames the first builds and the other two update, hence 2. The faulty object was
  // created first and throws in each of them, without cutting short the updates of the object
  // after it.
  EXPECT_EQ(SceneManager::find("good")->getComponent<Journal>()->updates, 2);
  EXPECT_TRUE(Log::contains("update of bad failed: broken update"));
  EXPECT_TRUE(Log::contains("Building scene A failed: builder gave up"));
}

using Handles = WithJournal;

TEST_F(Handles, DestroyedObjectsReadAsEmptyAtOnceAndTheirChildrenToo) {
  Scene& scene = SceneManager::activeScene();
  GameObject& parent = scene.createObject("parent");
  GameObject& child = scene.createObject("child", &parent);
  Journal& journal = child.addComponent<Journal>(log);
  // The handles are taken before the destruction, because the plain references above must not be
  // used after it.
  Ref<GameObject> parentRef(parent);
  Ref<GameObject> childRef(child);
  Ref<Journal> journalRef(journal);
  ASSERT_TRUE(journalRef);

  parent.destroy();
  // Checked without a step: a handle goes empty at the moment of destroy(), for the object, its
  // children and their components. Leaving the scene's root list is checked only after the next
  // frame.
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(journalRef);
  // Going through an empty handle throws and does not touch the dead object, so a stale use shows
  // up as an error.
  EXPECT_THROW(journalRef->value = 1, std::logic_error);
  step();
  EXPECT_FALSE(journalRef);
  EXPECT_TRUE(scene.roots().empty());
  EXPECT_NE(std::find(log.begin(), log.end(), "child:destroy"), log.end());
}

TEST_F(Handles, DestroyedComponentAloneLeavesItsObject) {
  GameObject& o = SceneManager::activeScene().createObject("o");
  Ref<Journal> j(o.addComponent<Journal>(log));
  j->destroy();
  EXPECT_FALSE(j);
  // The lookup stops finding the component at once, while the component list is checked only after
  // the frame has ended.
  EXPECT_EQ(o.getComponent<Journal>(), nullptr);
  step();
  EXPECT_TRUE(o.components().empty());
  EXPECT_TRUE(Ref<GameObject>(o));
}

using Finding = WithJournal;

TEST_F(Finding, ByTagNamePathAndTemplates) {
  Scene& scene = SceneManager::activeScene();
  GameObject& canvas = scene.createObject("Canvas");
  GameObject& panel = scene.createObject("Panel", &canvas);
  scene.createObject("Button", &panel).setTag("Go");
  GameObject& hidden = scene.createObject("Hidden");
  hidden.setTag("Secret");
  hidden.setActive(false);

  // A path given to the scene starts at a root object, while findChild() takes a path relative to
  // the object it is called on, so it leaves out "Canvas".
  EXPECT_EQ(scene.find("Canvas/Panel/Button"), scene.findWithTag("Go"));
  EXPECT_EQ(canvas.findChild("Panel/Button"), scene.findWithTag("Go"));
  EXPECT_EQ(scene.findWithTag("Secret"), nullptr);
  EXPECT_EQ(scene.findWithTag("Secret", true), &hidden);

  // The builder runs once for each instantiate() call, so every copy gets its own components and
  // children.
  Template row("Row", [&](GameObject& root) {
    root.addComponent<Journal>(log).value = 7;
    root.createChild("Label");
  });
  GameObject& a = row.instantiate(panel);
  GameObject& b = row.instantiate(panel);
  EXPECT_NE(&a, &b);
  EXPECT_EQ(a.getComponent<Journal>()->value, 7);
  EXPECT_NE(a.findChild("Label"), nullptr);
  // The Button plus two rows makes 3.
  EXPECT_EQ(panel.children().size(), 3u);
  // No frame has been stepped, so an instance added to a live scene is awake by the time
  // instantiate() returns.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Row:awake"), 2);
}

TEST_F(Finding, WorldPositionFollowsParentScaleAndPosition) {
  Scene& scene = SceneManager::activeScene();
  GameObject& parent = scene.createObject("p");
  parent.transform().setLocalPosition({100, 200, 0});
  parent.transform().setLocalScale({2, 2, 1});
  GameObject& child = scene.createObject("c", &parent);
  child.transform().setLocalPosition({10, -5, 0});
  // World position is parent position plus parent scale times local position: 100 + 2 * 10 = 120
  // and 200 + 2 * -5 = 190.
  EXPECT_EQ(child.transform().position(), (Vec3{120, 190, 0}));
  child.transform().setPosition({300, 300, 0});
  // Setting a world position solves the same formula backwards: (300 - 100) / 2 = 100 and (300 -
  // 200) / 2 = 50.
  EXPECT_EQ(child.transform().localPosition(), (Vec3{100, 50, 0}));
}

}  // namespace
}  // namespace peelora::test
