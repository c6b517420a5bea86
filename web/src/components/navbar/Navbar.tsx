import { useEffect, useState } from "react";
import { RefreshIcon, VectorCloseMenu, VectorMinimizeMenu } from "@/assets/icons";
import { VarnoIllustrator } from "@/assets/illustrations";
import brandImage from "@/assets/images/brand-images.png";
import { Icon } from "@/components/common/Icon";
import { ModalExit } from "@/components/modals/ModalExit";
import { appWindow } from "@/shell";
import { formatClock, formatDateLine } from "./clock";
import { RecorderSection } from "./RecorderSection";
import { CameraComponent } from "./recorder/CameraComponent";
import { useRecorderDevices } from "./recorder/useRecorderDevices";

/** Time and date lines, both recomputed every second so the date turns at midnight. */
function useClock() {
  const [time, setTime] = useState("00:00");
  const [date, setDate] = useState(() => formatDateLine(new Date()));
  useEffect(() => {
    const timer = window.setInterval(() => {
      const now = new Date();
      setTime(formatClock(now));
      setDate(formatDateLine(now));
    }, 1000);
    return () => window.clearInterval(timer);
  }, []);
  return { time, date };
}

const windowButton = "flex cursor-pointer items-center justify-center rounded-[0.5rem] transition hover:bg-cape-100";

export function Navbar() {
  const { time, date } = useClock();
  const [exitOpen, setExitOpen] = useState(false);
  const { showPreview, recorderProps } = useRecorderDevices();

  return (
    <header className="flex w-full shrink-0">
      <div className="fixed top-0 left-0 z-30 flex h-[6rem] w-[18rem] items-center gap-[0.75rem] border-r border-b border-cape-100 bg-white px-[2rem]">
        <img src={brandImage} alt="" className="size-[3rem] object-contain" />
        <VarnoIllustrator className="h-[4rem] w-[9rem]" />
      </div>
      <div className="w-[18rem] shrink-0" aria-hidden="true" />
      <div className="flex h-[6rem] min-w-0 flex-1 items-center justify-between border-b border-cape-100 bg-white px-[2rem]">
        <div className="flex flex-col font-semibold">
          <span data-testid="clock-time" className="text-[0.875rem] text-cape-500">
            {time}
          </span>
          <span data-testid="clock-date" className="text-[1.25rem] text-cape-900">
            {date}
          </span>
        </div>
        {showPreview && recorderProps.selectedCamera && <CameraComponent camera={recorderProps.selectedCamera} />}
        <div className="flex items-center gap-[1rem]">
          <RecorderSection {...recorderProps} />
          <div className="h-[2.5rem] w-[2px] bg-cape-100" aria-hidden="true" />
          <div className="flex items-center gap-[0.5rem]">
            <button
              type="button"
              aria-label="Muat ulang"
              className={`${windowButton} size-[3rem]`}
              onClick={() => window.location.reload()}
            >
              <Icon as={RefreshIcon} pathclassname="fill-cape-700" />
            </button>
            <button
              type="button"
              aria-label="Perkecil"
              className={windowButton}
              onClick={() => void appWindow.minimize().catch(() => undefined)}
            >
              <VectorMinimizeMenu />
            </button>
            <button
              type="button"
              aria-label="Tutup aplikasi"
              className={windowButton}
              onClick={() => setExitOpen(true)}
            >
              <VectorCloseMenu />
            </button>
          </div>
        </div>
      </div>
      <ModalExit open={exitOpen} onClose={setExitOpen} onOk={() => void appWindow.close().catch(() => undefined)} />
    </header>
  );
}
