export { Button, type ButtonProps, type ButtonSize, type ButtonVariant } from "./common/Button";
export { InputText, type InputTextProps } from "./common/InputText";
export {
  Modal,
  ModalSubmitButton,
  useModalSubmit,
  useOpenedOnce,
  type ModalProps,
  type ModalSubmit,
} from "./common/Modal";
export {
  SelectInput,
  SelectTitle,
  SelectTitleStyled,
  SelectTitleWrapper,
  SelectWrapper,
  filterSelectValues,
  type SelectInputProps,
  type SelectValueType,
} from "./common/SelectInput";
export { Dropdown, Dropup, type DropdownItemType, type DropdownProps, type DropupItemType } from "./common/Dropdown";
export { Card } from "./common/Card";
export {
  FoldCard,
  FoldToggle,
  useFoldStates,
  type FoldCardProps,
  type FoldControl,
  type FoldStates,
} from "./common/FoldCard";
export { VirtualColumn, type VirtualColumnProps } from "./common/VirtualColumn";
export { KelasSaveHeader, type KelasSaveHeaderProps } from "./common/KelasSaveHeader";
export { Breadcrumb } from "./common/Breadcrumb";
export { Typography } from "./common/Typography";
export { Icon, type IconPropsType } from "./common/Icon";
export { palette } from "./common/palette";
export { cx } from "./common/cx";
export { SectionTitle, type SectionTitleProps } from "./section-title/SectionTitle";
export { ConfirmButtons, type ConfirmButtonsProps } from "./modals/ConfirmButtons";
export { DeleteModal, type DeleteModalProps } from "./modals/DeleteModal";
export { EditModal, type EditModalProps } from "./modals/EditModal";
export { ModalExit, type ModalExitProps } from "./modals/ModalExit";
export { ErrorPanel } from "./layout/ErrorPanel";
export { EmptyScreen } from "./layout/EmptyScreen";
export { NOTICE_TOAST_AREA } from "./layout/ToastAreas";
export {
  VideoPlayer,
  VideoPlayerNormal,
  VideoPlayerFullscreen,
  MEDIA_ERROR_TEXT,
  releaseMedia,
  usePlayerState,
  type MediaHandle,
  type MediaPlayerProps,
  type PlayerMediaRef,
  type PlayerState,
  type ProgressReport,
  type SeekHandler,
  type VideoPlayerFullscreenProps,
  type VideoPlayerProps,
  type VideoViewModeType,
} from "./video_player";
