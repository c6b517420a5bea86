import { VectorStartRecord, VectorStopRecord } from "@/assets/icons";
import { Button, type ButtonProps } from "@/components/common/Button";

export interface RecordButtonProps extends ButtonProps {
  recorded: boolean;
}

/** "Rekam" while idle, "Berhenti Rekam" while recording. */
export function RecordButton({ recorded, children, ...props }: RecordButtonProps) {
  return (
    <Button size="small" dimmed variant={recorded ? "ternary" : "danger"} {...props}>
      {recorded ? <VectorStopRecord /> : <VectorStartRecord />}
      {children ?? (recorded ? "Berhenti Rekam" : "Rekam")}
    </Button>
  );
}
