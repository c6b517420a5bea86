export { settingStore, useSettingStore, settingAction } from "./stores/setting.store";
export type { SettingStoreState } from "./stores/setting.store";
export { modalBackupStore, useModalBackupStore, modalBackupAction } from "./stores/modal-backup.store";
export { settingConstant, BACKUP_TOAST } from "./helper/setting-constant";
export type { BackupType } from "./helper/setting-constant";
export { backupAllData, copyToBackup } from "./helper/backup";
export { importAllData } from "./helper/import";
export { resumeBackupJobs } from "./helper/resume-jobs";
