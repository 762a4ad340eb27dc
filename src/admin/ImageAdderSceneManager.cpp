/*
 * Runs the picture administration screen: it summarises the catalogue, previews a picture from an
 * address and sends a new picture to the backend. The catalogue is requested only once the
 * dependency check reports success, and is kept in allPictures. Both loading and adding compare
 * the address with that list, and a successful add extends it. Backend answers arrive later, so
 * their callbacks hold a Ref and test it before they touch the screen.
 */
#include "admin/ImageAdderSceneManager.hpp"

#include <map>
#include <memory>
#include <vector>

#include "admin/ImageAdderDao.hpp"
#include "core/CurrentGame.hpp"
#include "engine/Dispatcher.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "platform/services/Device.hpp"
#include "rounds/PictureFitting.hpp"
#include "rounds/PictureRequest.hpp"

namespace peelora {

namespace {

constexpr Color ALERT_COLOR{255, 0, 0, 255};
constexpr Color MESSAGE_COLOR{0, 255, 0, 255};

}  // namespace

void ImageAdderSceneManager::start() {
  hideAlert();
  fetchAllPicturesDefinitionsFromDB();
  if (loadButton) loadButton->onClick.addListener([this] { loadPictureFromUrl(); });
  clearAllAnswers();
  if (addButton) addButton->onClick.addListener([this] { addImageToDB(); });
  Log::info(Device::instance().packageId());
}

void ImageAdderSceneManager::fetchAllPicturesDefinitionsFromDB() {
  Ref<ImageAdderSceneManager> self(this);
  DependencyCheck::instance().checkDependencies([self](DependencyStatus status) {
    // The check ends on a worker thread; the screen is touched on the main thread only.
    Dispatcher::instance().enqueue([self, status] {
      // Tested inside the queued task, right before use, because the screen can go away between
      // the end of the check and this moment.
      if (!self) return;
      self->dependencyStatus = status;
      if (status == DependencyStatus::Available) {
        Log::info("All Nimbora dependencies has been founded");
        self->getPicturesData();
      } else {
        Log::error("Could not resolve all Nimbora dependencies: " + DependencyCheck::statusName(status));
      }
    });
  });
}

void ImageAdderSceneManager::getPicturesData() {
  Log::info("Getting all pictures...");
  Ref<ImageAdderSceneManager> self(this);
  ImageAdderDao::getAllPictures(
      [self](PictureList pictures) {
        if (!self) return;
        self->allPictures = std::move(pictures);
        Log::info("Loaded " + std::to_string(self->allPictures.size()) + " pictures");
        self->printAmountsInCategories();
      },
      [](const FunctionsFailure& failure) {
        Log::info("Cos jeblo");
        Log::error(failure.description);
      });
}

void ImageAdderSceneManager::printAmountsInCategories() {
  std::vector<std::string> order;
  std::map<std::string, int> counts;
  size_t free = 0;
  for (const PicturePtr& picture : allPictures) {
    const std::string category = picture->category.value_or("");
    // The count is still 0 when a category is first met, so its name joins the order once. Food,
    // Flags, Food gives "Food: 2" and then "Flags: 1", where the map alone would sort Flags first.
    // Pictures without a category are counted under an empty name.
    if (counts[category]++ == 0) order.push_back(category);
    if (picture->allowedFreePlay) ++free;
  }
  std::string summary;
  for (const std::string& category : order) summary += "\n" + category + ": " + std::to_string(counts[category]);
  summary += "\n\nFree to play pictures: " + std::to_string(free);
  // A picture not marked for free play counts as a Daily Challenge one: 10 pictures with 4 free
  // give 6.
  summary += "\nDaily Challenge pictures: " + std::to_string(allPictures.size() - free);
  summary += "\n\nTotal: " + std::to_string(allPictures.size());
  // Appended, so the heading set by the scene stays on top; a second call would add another block
  // below the first.
  if (amountsInCategories) amountsInCategories->text += summary;
}

bool ImageAdderSceneManager::containsSameUrlInDB(const std::string& url) const {
  for (const PicturePtr& picture : allPictures) {
    // The address is optional, so it is tested before it is read. The comparison is exact: a
    // difference in letter case makes another address.
    if (picture->url && *picture->url == url) return true;
  }
  return false;
}

void ImageAdderSceneManager::loadPictureFromUrl() {
  if (amountsInCategories) amountsInCategories->gameObject().setActive(false);
  Log::info("Loading picture");
  hideAlert();
  const std::string url = imageUrl ? imageUrl->text() : "";
  if (containsSameUrlInDB(url)) {
    showAlert(ALREADY_IN_DB);
    return;
  }
  // Comes after the duplicate check, so a refused address leaves the entered answers alone.
  clearAllAnswers();
  startRoutine(loadImageUnderScratchcard(url));
}

void ImageAdderSceneManager::clearAllAnswers() {
  if (categoryDropdown) categoryDropdown->setValue(0);
  for (InputField* answer : answers()) {
    answer->setText("");
    if (Toggle* box = checkBoxOf(*answer)) box->setIsOn(false);
  }
}

// The address is taken by value because the routine goes on after loadPictureFromUrl() has
// returned and its local string is gone.
Routine ImageAdderSceneManager::loadImageUnderScratchcard(std::string url) {
  // This 1 x 1 placeholder is put into CurrentGame::tex before the download. On success the
  // picture is copied into the same object rather than replacing it.
  auto texture = std::make_shared<Image>(1, 1);
  CurrentGame::tex = texture;
  std::shared_ptr<PictureRequest> request = PictureRequest::start(url);
  Log::info("Downloading for image...");
  co_await request;
  Log::info("Tex h: " + std::to_string(texture->height()));
  Log::info("Tex w: " + std::to_string(texture->width()));
  const std::shared_ptr<Image> downloaded = request->image();
  Log::info(std::to_string(downloaded ? downloaded->height() : 0));
  Log::info(std::to_string(downloaded ? downloaded->width() : 0));
  // A missing image counts as a bad address too, which also protects the dereference below.
  if (!request->failed() && request->error().empty() && downloaded) {
    *texture = *downloaded;
    texture->markChanged();
    if (image) {
      // Read when the download ends, so a change of the box while waiting still counts. A later
      // change does not refit the preview, though createPictureDto() reads the box again.
      if (shouldBeScaled && shouldBeScaled->isOn()) {
        Log::info("Applay image with scalling");
        PictureFitting::loadTextureIntoSpriteWithScaling(*texture, *image, downloaded->width(), downloaded->height());
      } else {
        Log::info("Applay image with trimming");
        PictureFitting::loadTextureIntoSpriteWithTrimming(*texture, *image, downloaded->width(), downloaded->height());
      }
    }
    Log::info("Image successfully loaded.");
  } else {
    showAlert(BAD_URL);
  }
}

void ImageAdderSceneManager::addImageToDB() {
  const std::string url = imageUrl ? imageUrl->text() : "";
  if (containsSameUrlInDB(url)) {
    showAlert(SAME_IMAGE);
    return;
  }
  // The first check that fails chooses the message: a form with no tick and an empty answer
  // reports NO_CHECKBOX, not FILL_ALL.
  if (!anyCheckboxSelected()) {
    showAlert(NO_CHECKBOX);
    return;
  }
  if (hasInvalidData()) {
    showAlert(FILL_ALL);
    return;
  }
  hideAlert();
  PicturePtr picture = createPictureDto();
  Ref<ImageAdderSceneManager> self(this);
  ImageAdderDao::addPictures(
      picture,
      [self, picture] {
        Log::info("Everything ok!");
        if (!self) return;
        self->showMessage(ADDED);
        // Adds the picture to the local list without fetching the catalogue again, so another
        // click on the add button with the same address ends in SAME_IMAGE.
        self->allPictures.push_back(picture);
      },
      [self](const FunctionsFailure& failure) {
        Log::info("Something went wrong...");
        if (self) self->showAlert(NOT_ADDED);
        Log::error(failure.description);
      });
}

bool ImageAdderSceneManager::anyCheckboxSelected() const {
  for (InputField* answer : answers()) {
    // One tick is enough, and several pass as well.
    if (Toggle* box = checkBoxOf(*answer); box && box->isOn()) return true;
  }
  return false;
}

bool ImageAdderSceneManager::hasInvalidData() const {
  if (!imageUrl || imageUrl->text().empty()) return true;
  const std::vector<InputField*> fields = answers();
  // answers() leaves out unset fields, so a shorter list means one is missing. Refusing it here
  // keeps the options from being left null or filled from the wrong field.
  if (fields.size() < 4) return true;
  for (InputField* answer : fields) {
    if (answer->text().empty()) return true;
  }
  return !categoryDropdown || categoryDropdown->value() <= 0;
}

PicturePtr ImageAdderSceneManager::createPictureDto() const {
  auto picture = std::make_shared<PictureDto>();
  // The caption is the stored category; addImageToDB() has already ruled out the prompt at entry
  // 0.
  if (categoryDropdown) picture->category = categoryDropdown->captionText();
  picture->url = imageUrl ? imageUrl->text() : "";
  picture->allowedFreePlay = isFreeToPlayToggle && isFreeToPlayToggle->isOn();
  // Fields and options are paired by position, which holds because hasInvalidData() has insisted
  // on four fields.
  OptionPtr* slots[] = {&picture->option1, &picture->option2, &picture->option3, &picture->option4};
  const std::vector<InputField*> fields = answers();
  for (size_t i = 0; i < fields.size() && i < 4; ++i) *slots[i] = createOptionDtoForAnswer(*fields[i]);
  picture->shouldBeScaled = shouldBeScaled && shouldBeScaled->isOn();
  return picture;
}

OptionPtr ImageAdderSceneManager::createOptionDtoForAnswer(const InputField& inputField) {
  const Toggle* box = checkBoxOf(inputField);
  // An answer without a check box is recorded as not correct.
  return std::make_shared<OptionDto>(inputField.text(), box && box->isOn());
}

// Alerts and success messages share one line and differ in colour, so the latest text replaces the
// one before.
void ImageAdderSceneManager::showAlert(const std::string& text) {
  if (!message) return;
  message->text = text;
  message->color = ALERT_COLOR;
  message->gameObject().setActive(true);
}

void ImageAdderSceneManager::showMessage(const std::string& text) {
  if (!message) return;
  message->text = text;
  message->color = MESSAGE_COLOR;
  message->gameObject().setActive(true);
}

void ImageAdderSceneManager::hideAlert() {
  if (message) message->gameObject().setActive(false);
}

std::vector<InputField*> ImageAdderSceneManager::answers() const {
  std::vector<InputField*> fields;
  // Keeps the order from 1 to 4 and drops unset references, so callers need no null test for the
  // fields.
  for (const Ref<InputField>& answer : {answer1, answer2, answer3, answer4}) {
    if (InputField* field = answer.get()) fields.push_back(field);
  }
  return fields;
}

Toggle* ImageAdderSceneManager::checkBoxOf(const InputField& inputField) {
  // Relies on the scene placing the box under its field. The result is null when there is none,
  // and the callers test for that.
  return inputField.gameObject().getComponentInChildren<Toggle>(true);
}

}  // namespace peelora
