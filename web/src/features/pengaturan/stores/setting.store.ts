import {
  appDataDir,
  copyFile,
  createDir,
  errorText,
  join,
  openDialog,
  readFile,
  removeFile,
  renameFile,
} from "@/shell";
import { CONTENT_PATH, failLog as fail, keyValDB, newRowId, profilePhotoStore, type ProfilePhotoState } from "@/shared";

/** The settings page's state: the profile photo, which the dashboard's home shows too. */
export type SettingStoreState = ProfilePhotoState;

const initialState: SettingStoreState = { profile_blob: null };

export const settingStore = profilePhotoStore;
export const useSettingStore = settingStore;

export const settingAction = {
  /** Fills the photo from the stored path; a missing or unreadable file keeps what is shown. */
  async initializeSettingState(): Promise<void> {
    try {
      const profile = await keyValDB({ dbName: "user_local_profile" });
      const path = await profile.get("picture_profile");
      if (!path) return;
      const bytes = await readFile(path);
      settingStore.setState({ profile_blob: new Blob([bytes as BlobPart]) });
    } catch (error) {
      console.error(error);
    }
  },

  /**
   * Lets the teacher pick a new photo. It is copied through a temporary file beside the stored
   * one and renamed over it, so a failed copy keeps the old photo; a pick of the stored photo
   * itself changes nothing.
   */
  async setPictureProfile(): Promise<void> {
    const appData = await appDataDir();
    const profile = await keyValDB({ dbName: "user_local_profile" });
    const picked = await openDialog({ multiple: false, filters: [{ name: "", extensions: ["jpg", "jpeg", "png"] }] });
    if (typeof picked !== "string") return;
    const extension = picked.slice(picked.lastIndexOf(".") + 1);
    const folder = join(appData, CONTENT_PATH.PROFILE_PICTURE_PATH);
    await createDir(folder, { recursive: true });
    const target = join(folder, `profile.${extension}`);
    if (join(picked) !== target) {
      const temporary = join(folder, `.profile-${newRowId()}.${extension}`);
      try {
        await copyFile(picked, temporary);
        await renameFile(temporary, target, { overwrite: true });
      } catch (error) {
        await removeFile(temporary).catch(() => undefined);
        fail(`!==== setPictureProfile | ${errorText(error)} ====!`);
        return;
      }
    }
    await profile.set("picture_profile", target);
    const bytes = await readFile(target);
    settingStore.setState({ profile_blob: new Blob([bytes as BlobPart]) });
    await profile.save();
  },

  reset(): void {
    settingStore.setState(initialState, true);
  },
};
