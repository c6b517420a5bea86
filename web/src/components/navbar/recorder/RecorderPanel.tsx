import { DialogBackdrop, DialogPanel, DialogTitle } from "@headlessui/react";
import { InfoIcon, MicIcon, RekamanMateriIcon } from "@/assets/icons";
import { Button } from "@/components/common/Button";
import { TransitionDialog } from "@/components/common/Modal";
import { Icon } from "@/components/common/Icon";
import { SelectInput, type SelectValueType } from "@/components/common/SelectInput";
import { cx } from "@/components/common/cx";
import type { IconComponent } from "@/assets/icons";
import type { MediaType, RecorderDeviceProps } from "./media-devices";

export interface RecorderPanelProps extends RecorderDeviceProps {
  open: boolean;
  /** A click on the backdrop; Escape does nothing. */
  onBackdropClick: () => void;
  onRecordNow: () => void;
}

const asValue = (d: MediaType): SelectValueType => ({ id: d.deviceId, name: d.label });

interface DeviceRowProps {
  icon: IconComponent;
  label: string;
  active: boolean;
  devices: MediaType[];
  selected: MediaType | null;
  onToggle: (active: boolean) => void;
  onSelect: (device: MediaType) => void;
}

/** The camera row, then the microphone row. */
const deviceRows = (p: RecorderDeviceProps): DeviceRowProps[] => [
  {
    icon: RekamanMateriIcon,
    label: "Kamera",
    active: p.cameraActive,
    devices: p.listCamera,
    selected: p.selectedCamera,
    onToggle: p.onCameraClick,
    onSelect: p.onCameraSelect,
  },
  {
    icon: MicIcon,
    label: "Mikrofon",
    active: p.audioActive,
    devices: p.listAudio,
    selected: p.selectedAudio,
    onToggle: p.onAudioClick,
    onSelect: p.onAudioSelect,
  },
];

function DeviceRow(props: DeviceRowProps) {
  const { icon, label, active, devices, selected, onToggle, onSelect } = props;
  return (
    <div className="flex items-center gap-[0.75rem]">
      <Button
        size="no-space"
        dimmed
        variant={active ? "primary" : "ternary"}
        aria-label={label}
        aria-pressed={active}
        className="size-[3.25rem] shrink-0 rounded-[0.5rem]"
        onClick={() => onToggle(!active)}
      >
        <Icon as={icon} pathclassname={active ? "fill-chill" : "fill-feel"} />
      </Button>
      <SelectInput
        full
        size="small"
        title={label}
        placeholder="Pilih device"
        values={devices.map(asValue)}
        selected={selected ? asValue(selected) : null}
        disabled={!active}
        onChange={(value) => {
          const device = devices.find((d) => d.deviceId === value.id);
          if (device) onSelect(device);
        }}
      />
    </div>
  );
}

/** The panel "Rekam Layar": devices, and the start of a recording. */
export function RecorderPanel(props: RecorderPanelProps) {
  const { open, onBackdropClick, onRecordNow } = props;
  return (
    // Escape must leave the panel open, so the dialog's own close request is ignored.
    <TransitionDialog open={open} onClose={() => undefined} className="relative z-[98]">
      <DialogBackdrop
        transition
        data-testid="recorder-backdrop"
        onClick={onBackdropClick}
        className="fixed inset-0 bg-black/25 transition duration-300 data-closed:opacity-0 data-leave:duration-200"
      />
      <DialogPanel
        transition
        className={cx(
          "fixed top-[5rem] right-[2rem] w-full max-w-[28rem] rounded-[1rem] bg-white p-[1.5rem] shadow-xl",
          "transition duration-300 ease-out data-closed:opacity-0 data-enter:data-closed:-translate-y-[1rem]",
          "data-leave:duration-200 data-leave:ease-in data-leave:data-closed:translate-y-[1rem]",
        )}
      >
        <DialogTitle className="text-[1.5rem] font-semibold text-cape-900">Rekam Layar</DialogTitle>
        <p className="mt-[0.5rem] flex items-center gap-[0.5rem] text-[0.875rem] text-cape-500">
          <Icon as={InfoIcon} pathclassname="fill-cape-400" className="size-[1.25rem] shrink-0" />
          Proses perekaman layar akan memperberat kinerja komputer
        </p>
        <div className="mt-[1.25rem] flex flex-col gap-[0.75rem]">
          {deviceRows(props).map((row) => (
            <DeviceRow key={row.label} {...row} />
          ))}
        </div>
        <Button variant="danger" dimmed className="mt-[1.5rem] w-full" onClick={onRecordNow}>
          Rekam Sekarang
        </Button>
      </DialogPanel>
    </TransitionDialog>
  );
}
