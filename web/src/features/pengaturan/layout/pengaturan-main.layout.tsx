import { useEffect, useState } from "react";
import { AppUpdateIcon, BackupIcon, DocumentIcon } from "@/assets/icons";
import { Button, SectionTitle } from "@/components";
import { useDB } from "@/hooks";
import { useHomeStore } from "@/features/home";
import { ModalBackup } from "../components/ModalBackup";
import { PictureProfile } from "../components/PictureProfile";
import { SettingCard } from "../components/SettingCard";
import { backupAllData } from "../helper/backup";
import { useBackupJobStore } from "../helper/backup-job";
import { importAllData } from "../helper/import";
import { lastBackupText, readLastBackupDate } from "../helper/last-backup";
import { handleCheckUpdate } from "../helper/update";

const readDate = () => readLastBackupDate().catch((error: unknown) => console.error(error));

export function UpdateSection() {
  return (
    <SettingCard title="Update aplikasi" icon={AppUpdateIcon} className="grid grid-cols-2">
      <div className="flex items-center justify-between gap-[1rem]">
        <span className="text-[1rem] font-medium text-gray-700">Informasi Update</span>
        <Button size="small" onClick={() => void handleCheckUpdate()}>
          Check Update
        </Button>
      </div>
      <div />
    </SettingCard>
  );
}

/** The settings page: profile photo, backup and import, update check. */
export function PengaturanMainLayout() {
  const db = useDB();
  const lastBackup = useHomeStore((s) => s.last_backup_date);
  const running = useBackupJobStore((s) => s.running);
  const [isModalBackupOpen, setModalBackupOpen] = useState(false);
  const [isLoadingBackup, setLoadingBackup] = useState(false);

  useEffect(() => {
    void readDate();
  }, []);

  const onBackup = async (kelas_id: string, is_manual: boolean, selected_manual: string[]) => {
    if (!db) return;
    setLoadingBackup(true);
    try {
      await backupAllData(db, { kelas_id, is_manual, selected_manual });
    } finally {
      await readDate();
      setLoadingBackup(false);
      setModalBackupOpen(false);
    }
  };

  const onImport = () => {
    if (!db) return;
    void importAllData(db).catch((error: unknown) => console.error(error));
  };

  return (
    <div className="flex flex-col">
      <SectionTitle breadcrumbs={["Dashboard", "Pengaturan"]} title="Pengaturan" />
      <div className="mt-[2rem] mb-[2rem] flex flex-col gap-[1.5rem]">
        <SettingCard title="Informasi" icon={DocumentIcon} className="flex-col items-start pb-[2.5rem]">
          <div className="flex items-start">
            <span className="w-[11rem] shrink-0">Foto depan</span>
            <PictureProfile />
          </div>
        </SettingCard>

        <SettingCard title="Backup & Import" icon={BackupIcon} className="grid grid-cols-2 gap-x-[3rem]">
          <div className="flex flex-col gap-[1.25rem]">
            <div className="flex items-center justify-between gap-[1rem]">
              <div className="flex flex-col gap-[0.25rem]">
                <span className="text-[1rem] font-medium text-gray-700">Backup Data</span>
                <span data-testid="last-backup">{lastBackupText(lastBackup)}</span>
              </div>
              <Button
                size="small"
                className="w-[9rem]"
                disabled={running !== null}
                onClick={() => setModalBackupOpen(true)}
              >
                Backup
              </Button>
            </div>
            <div className="flex items-center gap-[1rem]">
              <span className="w-[11rem] shrink-0 text-[1rem] font-medium text-gray-700">Import Data</span>
              <Button
                size="small"
                variant="secondary"
                dimmed
                className="w-[9rem]"
                disabled={running !== null}
                onClick={onImport}
              >
                Import
              </Button>
            </div>
          </div>
        </SettingCard>

        <UpdateSection />
      </div>
      <ModalBackup
        open={isModalBackupOpen}
        loading={isLoadingBackup}
        onClose={setModalBackupOpen}
        onBackup={onBackup}
      />
    </div>
  );
}
