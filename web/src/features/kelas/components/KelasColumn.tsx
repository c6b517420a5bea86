import type { ReactNode } from "react";
import { VirtualColumn, useFoldStates, type FoldControl } from "@/components";
import type { KelasInfoType } from "@/shared";

/**
 * One card per class, in list order; only the cards near the view are drawn. The open state of
 * every card is held here, so a card scrolled away and back keeps it.
 */
export function KelasColumn({
  classes,
  renderCard,
  estimateSize = 240,
}: {
  classes: readonly KelasInfoType[];
  renderCard: (kelas: KelasInfoType, fold: FoldControl) => ReactNode;
  estimateSize?: number;
}) {
  const folds = useFoldStates();
  return (
    <VirtualColumn
      count={classes.length}
      itemKey={(index) => classes[index]!.id}
      estimateSize={estimateSize}
      gapClassName="pb-[1.25rem]"
      renderItem={(index) => {
        const kelas = classes[index]!;
        return renderCard(kelas, { open: folds.isOpen(kelas.id), onToggle: () => folds.toggle(kelas.id) });
      }}
    />
  );
}
