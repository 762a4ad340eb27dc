#pragma once

#include <string>

#include "core/OptionDto.hpp"
#include "core/PictureDto.hpp"
#include "engine/Button.hpp"
#include "engine/Component.hpp"
#include "engine/Dropdown.hpp"
#include "engine/InputField.hpp"
#include "engine/Ref.hpp"
#include "engine/Routine.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/Text.hpp"
#include "engine/Toggle.hpp"
#include "platform/services/DependencyCheck.hpp"

namespace peelora {

// The picture administration screen: loads the whole catalogue and sums it up per category,
// previews a picture from its address as the rounds would fit it, and adds a new picture with its
// category, four answers and two flags, refusing an address the catalogue already holds.
class ImageAdderSceneManager : public Component {
 public:
  static constexpr const char* ALREADY_IN_DB = "Image already exist in DB";
  static constexpr const char* BAD_URL = "Some shit in url!";
  static constexpr const char* SAME_IMAGE = "Cannot add same image to DB!!!";
  static constexpr const char* NO_CHECKBOX = "Dear user, select one answer checkbox. Thank you.";
  static constexpr const char* FILL_ALL = "Please fill all fields!!!";
  static constexpr const char* ADDED = "Image have been successfully added";
  static constexpr const char* NOT_ADDED = "Cannot add image please check logs";

  Ref<Button> loadButton;
  Ref<SpriteRenderer> image;
  Ref<InputField> imageUrl;
  Ref<InputField> answer1;
  Ref<InputField> answer2;
  Ref<InputField> answer3;
  Ref<InputField> answer4;
  Ref<Dropdown> categoryDropdown;
  Ref<Toggle> shouldBeScaled;
  Ref<Text> message;
  Ref<Button> addButton;
  Ref<Text> amountsInCategories;
  Ref<Toggle> isFreeToPlayToggle;
  DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;
  PictureList allPictures;

  void start() override;

  void fetchAllPicturesDefinitionsFromDB();
  void getPicturesData();
  void printAmountsInCategories();
  void loadPictureFromUrl();
  void addImageToDB();
  bool containsSameUrlInDB(const std::string& url) const;
  bool anyCheckboxSelected() const;
  bool hasInvalidData() const;
  PicturePtr createPictureDto() const;
  static OptionPtr createOptionDtoForAnswer(const InputField& inputField);
  void clearAllAnswers();
  void showAlert(const std::string& text);
  void showMessage(const std::string& text);
  void hideAlert();
  Routine loadImageUnderScratchcard(std::string url);

 private:
  std::vector<InputField*> answers() const;
  static Toggle* checkBoxOf(const InputField& inputField);
};

}  // namespace peelora
