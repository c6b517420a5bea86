import { WarningIcon } from "@/assets/icons";
import { Icon } from "@/components/common/Icon";
import { cx } from "@/components/common/cx";

export const MEDIA_ERROR_TEXT = "Media tidak dapat diputar";

/** Shown in place of the picture when the medium is missing or cannot be read. */
export function MediaError({ dark = true, className }: { dark?: boolean; className?: string }) {
  return (
    <div
      role="alert"
      className={cx(
        "flex items-center justify-center gap-[0.5rem] text-[1.125rem]",
        dark ? "text-white" : "text-cinnabar",
        className,
      )}
    >
      <Icon as={WarningIcon} pathclassname={dark ? "fill-white" : "fill-cinnabar"} />
      {MEDIA_ERROR_TEXT}
    </div>
  );
}
